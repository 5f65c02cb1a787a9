// Control definitions for the tests' window layouts, one line each.
#pragma once

#include <string>
#include <utility>

#include "platform/ui.h"

namespace zenlo::testing {

// A control of `kind` named `name` inside `container` ("" for the window), with no place.
inline platform::ui::ControlDef Def(std::string name, platform::ui::Kind kind,
                                    std::string container = {}) {
  platform::ui::ControlDef def;
  def.name = std::move(name);
  def.kind = kind;
  def.container = std::move(container);
  return def;
}

// The same at a place (twips), with its text and tab index (-1: none).
inline platform::ui::ControlDef Placed(std::string name, platform::ui::Kind kind,
                                       std::string container, int left, int top, int width,
                                       int height, std::string text = {}, int tab = -1) {
  platform::ui::ControlDef def = Def(std::move(name), kind, std::move(container));
  def.left = left, def.top = top, def.width = width, def.height = height;
  def.text = std::move(text);
  def.tabIndex = tab;
  return def;
}

}  // namespace zenlo::testing

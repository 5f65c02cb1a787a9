// Helpers of the tests of native windows: reading controls, typing keys, answering boxes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui.h"

namespace platform::win32::test {

// Whether windows can be shown here: Wine without a display has no window station to show
// them on.
inline const char* WindowsMissing() {
  HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (!probe) return "no windows can be created here (Wine without a display?)";
  DestroyWindow(probe);
  return nullptr;
}

inline std::string ClassOf(HWND handle) {
  char name[64] = {};
  GetClassNameA(handle, name, sizeof name);
  return name;
}

inline std::string TextOf(HWND handle) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(handle, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A window's place in its parent's client area, and its size.
inline RECT PlaceOf(HWND handle) {
  RECT box;
  GetWindowRect(handle, &box);
  MapWindowPoints(nullptr, GetParent(handle), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

// A native control as a test expects it: its window class, its place in its parent's client area
// in pixels (a negative width: the size is not compared) and its text (nullptr: not compared).
struct NativeControl {
  const char* name;
  const char* windowClass;
  int x, y, w, h;
  const char* text;
};

// Checks the control `handle` against `expected`.
inline void ExpectNativeControl(HWND handle, const NativeControl& expected) {
  SCOPED_TRACE(expected.name);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ClassOf(handle), expected.windowClass);
  const RECT place = PlaceOf(handle);
  EXPECT_EQ(place.left, expected.x);
  EXPECT_EQ(place.top, expected.y);
  if (expected.w >= 0) {
    EXPECT_EQ(place.right - place.left, expected.w);
    EXPECT_EQ(place.bottom - place.top, expected.h);
  }
  if (expected.text) {
    EXPECT_EQ(TextOf(handle), expected.text);
  }
}

// Keys as a keyboard gives them: each is pressed in order and released in reverse, so
// {VK_MENU, 'B'} is Alt+B.
inline void Chord(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  auto add = [&inputs](WORD key, ::DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD key : keys) add(key, 0);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) add(*it, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Processes events until the condition holds; gives up after a generous deadline so that a
// lost key fails the test instead of hanging it.
inline bool PumpUntil(ui::Backend& backend, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    backend.ProcessPendingEvents();
  }
  return true;
}

// Makes the window the one the keyboard types into.
inline bool BringToFront(ui::Backend& backend, HWND window) {
  SetForegroundWindow(window);
  return PumpUntil(backend, [window] { return GetForegroundWindow() == window; });
}

// Answers the message box of that title once it is up, with a button of the system's (IDYES,
// IDNO, IDOK), and keeps the texts it showed.
class BoxAnswer {
 public:
  BoxAnswer(std::string title, int button)
      : thread_([this, title = std::move(title), button] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
          HWND box = nullptr;
          while (!box && std::chrono::steady_clock::now() < deadline) {
            box = FindWindowA("#32770", title.c_str());
            if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          if (!box) return;
          EnumChildWindows(box, &BoxAnswer::CollectText, reinterpret_cast<LPARAM>(this));
          PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
          answered_ = true;
        }) {}
  ~BoxAnswer() { Join(); }
  BoxAnswer(const BoxAnswer&) = delete;
  BoxAnswer& operator=(const BoxAnswer&) = delete;

  // Whether the box came and was answered; the caller goes on processing events meanwhile.
  bool answered() const { return answered_; }

  // The texts of the box once it was answered; empty when no box came.
  const std::string& Texts() {
    Join();
    return texts_;
  }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  static BOOL CALLBACK CollectText(HWND child, LPARAM self) {
    if (ClassOf(child) == "Static") reinterpret_cast<BoxAnswer*>(self)->texts_ += TextOf(child);
    return TRUE;
  }

  std::string texts_;
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

}  // namespace platform::win32::test

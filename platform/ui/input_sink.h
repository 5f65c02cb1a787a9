// Where a window backend's peers hand the user's input to the model.
#pragma once

#include <functional>

namespace platform::ui {

// The backend runs each input so that an exception raised by a model handler never crosses the
// toolkit's callbacks or a window procedure: it leaves at the end of the event pass.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void Deliver(const std::function<void()>& input) = 0;
};

}  // namespace platform::ui

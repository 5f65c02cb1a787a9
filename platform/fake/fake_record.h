// The fake's call record and failure injection: one line per call, and the calls made to fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::fake {

class CallRecord {
 public:
  // Appends to `lines`, which the test reads (FakePlatform::calls).
  explicit CallRecord(std::vector<std::string>& lines) : lines_(lines) {}

  // Calls named `call` fail with `code`; with `subject`, only those whose subject equals it,
  // ignoring case. `times` < 0: every such call; otherwise that many, then the call works again.
  // The latest rule wins, so a test can override an earlier one.
  void FailCall(std::string call, DWORD code, std::string subject, int times);

  // One call: its line "name(arg, arg)" is appended when it is made, and " -> <code>" is added
  // to the line when it fails.
  class Call {
   public:
    Call(CallRecord& record, std::string_view name, const std::vector<std::string>& args,
         std::string_view subject);

    std::optional<DWORD> injected;  // the failure a rule injects into this call

    // The call's result, marked on the line when it is a failure.
    DWORD Code(DWORD code);
    BOOL Bool(bool ok);
    HANDLE Handle(HANDLE handle, HANDLE failure);
    void Mark(DWORD code);

   private:
    std::vector<std::string>& lines_;
    std::size_t index_;
  };

 private:
  struct FailRule {
    std::string call;
    DWORD code;
    std::string subject;
    int times;
  };
  std::optional<DWORD> TakeFailure(std::string_view call, std::string_view subject);

  std::vector<std::string>& lines_;
  std::vector<FailRule> rules_;
};

}  // namespace platform::fake

// Recording the fake's calls and failing the ones a test names.
#include "fake_record.h"

#include "platform/win_text.h"

namespace platform::fake {

// Rules are only appended; TakeFailure searches from the newest, so a later rule overrides an
// earlier one for the calls it matches.
void CallRecord::FailCall(std::string call, DWORD code, std::string subject, int times) {
  rules_.push_back({std::move(call), code, std::move(subject), times});
}

std::optional<DWORD> CallRecord::TakeFailure(std::string_view call, std::string_view subject) {
  // An exhausted rule (times 0) is skipped, so an older rule applies again: after FailCall(X, 5)
  // and FailCall(X, 2, {}, 1), the next X fails with 2 and later ones with 5.
  for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
    if (rule->times == 0 || rule->call != call) continue;
    if (!rule->subject.empty() && !EqualsIgnoreCase(rule->subject, subject)) continue;
    // A negative count is never decremented, so that rule never runs out.
    if (rule->times > 0) --rule->times;
    return rule->code;
  }
  return std::nullopt;
}

CallRecord::Call::Call(CallRecord& record, std::string_view name,
                       const std::vector<std::string>& args, std::string_view subject)
    : lines_(record.lines_), index_(lines_.size()) {
  std::string line(name);
  line += '(';
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
  lines_.push_back(line + ")");
  // Taken at construction, so each Call built consumes a matching rule's count even when its
  // method ignores `injected` or fails for another reason.
  injected = record.TakeFailure(name, subject);
}

DWORD CallRecord::Call::Code(DWORD code) {
  if (code != kErrorSuccess) Mark(code);
  return code;
}

BOOL CallRecord::Call::Bool(bool ok) {
  if (!ok) Mark(0);
  return ok ? kTrue : kFalse;
}

HANDLE CallRecord::Call::Handle(HANDLE handle, HANDLE failure) {
  if (handle == failure) Mark(0);
  return handle;
}

void CallRecord::Call::Mark(DWORD code) { lines_[index_] += " -> " + std::to_string(code); }

}  // namespace platform::fake

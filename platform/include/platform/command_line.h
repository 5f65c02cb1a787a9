// Windows command-line rules: which program a line names, and how its arguments split.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits an argument text as the C runtime does: blanks and tabs separate, "..." groups,
// 2n backslashes before a quote give n and the quote delimits, 2n+1 give n and a literal quote,
// other backslashes are literal.
std::vector<std::string> SplitArguments(std::string_view text);

// Forms a Windows argument text from separate arguments so that SplitArguments gives them back:
// arguments that are empty or hold blanks or quotes are quoted by the runtime's rules.
std::string JoinArguments(const std::vector<std::string>& arguments);

// The argument text of a running program's own command line: the line without the program's
// name (a quoted first token, else everything up to the first blank) and the blanks after it.
std::string ArgumentTextOf(std::string_view ownCommandLine);

// One way to read the program part of a command line: the program path as written and the
// argument text that follows it (without the blanks between).
struct ProgramCandidate {
  std::string program;
  std::string argumentText;
};

// The readings in the order Windows tries them: a quoted first token gives exactly one; an
// unquoted line gives each blank-delimited prefix, shortest first.
std::vector<ProgramCandidate> ProgramCandidates(std::string_view commandLine);

// Where a bare program name is searched, in order. A name with a drive or a separator is taken
// as it stands.
struct ProgramSearch {
  std::string ownFolder;      // the running program's folder
  std::string systemFolder;   // C:\WINDOWS\system32
  std::string windowsFolder;  // C:\WINDOWS
};

// The first candidate whose program exists (trying ".exe" when the name has no extension),
// with `program` replaced by the full Windows path found; nothing when none exists.
std::optional<ProgramCandidate> ResolveCommandLine(
    std::string_view commandLine, const ProgramSearch& search,
    const std::function<bool(const std::string& windowsPath)>& isFile);

}  // namespace platform

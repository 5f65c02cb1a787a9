// Windows command-line rules: which program a line names, and how its arguments split.
#include "platform/command_line.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// The program part has an extension when its last component holds a dot.
bool HasExtension(std::string_view program) {
  const std::size_t lastSeparator = program.find_last_of("\\/:");
  const std::size_t dot = program.rfind('.');
  return dot != std::string_view::npos &&
         (lastSeparator == std::string_view::npos || dot > lastSeparator);
}

// A name that carries a drive or a folder is taken as it stands, never searched.
bool IsBareName(std::string_view program) {
  return program.find_first_of("\\/:") == std::string_view::npos;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

// The Windows paths that a program part may name, in the order they are tried.
std::vector<std::string> ProgramPaths(const std::string& program, const ProgramSearch& search) {
  const std::string name = HasExtension(program) ? program : program + ".exe";
  if (!IsBareName(program)) return {name};
  std::vector<std::string> paths;
  for (const std::string* folder :
       {&search.ownFolder, &search.systemFolder, &search.windowsFolder}) {
    if (!folder->empty()) paths.push_back(JoinFolder(*folder, name));
  }
  return paths;
}

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
}

void AppendQuoted(std::string& out, std::string_view argument) {
  out += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped, so they stay literal.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');  // they precede the closing quote
  out += '"';
}

}  // namespace

std::string ArgumentTextOf(std::string_view ownCommandLine) {
  std::size_t pos = 0;
  if (!ownCommandLine.empty() && ownCommandLine[0] == '"') {
    const std::size_t close = ownCommandLine.find('"', 1);
    pos = close == std::string_view::npos ? ownCommandLine.size() : close + 1;
  } else {
    while (pos < ownCommandLine.size() && !IsBlank(ownCommandLine[pos])) ++pos;
  }
  return std::string(ownCommandLine.substr(SkipBlanks(ownCommandLine, pos)));
}

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool inQuotes = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\') {
      std::size_t count = 0;
      while (pos + count < text.size() && text[pos + count] == '\\') ++count;
      pos += count;
      inArgument = true;
      if (pos < text.size() && text[pos] == '"') {
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++pos;  // an escaped quote is text; an unescaped one is handled as a delimiter next
        }
      } else {
        current.append(count, '\\');
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
      inArgument = true;
      ++pos;
    } else if (IsBlank(c) && !inQuotes) {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
      ++pos;
    } else {
      current += c;
      inArgument = true;
      ++pos;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::vector<ProgramCandidate> ProgramCandidates(std::string_view commandLine) {
  const std::size_t start = SkipBlanks(commandLine, 0);
  if (start == commandLine.size()) return {};
  if (commandLine[start] == '"') {
    const std::size_t close = commandLine.find('"', start + 1);
    if (close == std::string_view::npos) {
      return {{std::string(commandLine.substr(start + 1)), ""}};
    }
    return {{std::string(commandLine.substr(start + 1, close - start - 1)),
             std::string(commandLine.substr(SkipBlanks(commandLine, close + 1)))}};
  }
  std::vector<ProgramCandidate> candidates;
  std::size_t pos = start;
  while (pos < commandLine.size()) {
    if (!IsBlank(commandLine[pos])) {
      ++pos;
      continue;
    }
    const std::size_t next = SkipBlanks(commandLine, pos);
    candidates.push_back({std::string(commandLine.substr(start, pos - start)),
                          std::string(commandLine.substr(next))});
    pos = next;
  }
  // A line ending in blanks has already given its last reading at those blanks.
  if (!IsBlank(commandLine.back())) {
    candidates.push_back({std::string(commandLine.substr(start)), ""});
  }
  return candidates;
}

std::optional<ProgramCandidate> ResolveCommandLine(
    std::string_view commandLine, const ProgramSearch& search,
    const std::function<bool(const std::string& windowsPath)>& isFile) {
  for (ProgramCandidate& candidate : ProgramCandidates(commandLine)) {
    if (candidate.program.empty()) continue;
    for (std::string& path : ProgramPaths(candidate.program, search)) {
      if (isFile(path)) {
        candidate.program = std::move(path);
        return candidate;
      }
    }
  }
  return std::nullopt;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    if (NeedsQuotes(argument)) {
      AppendQuoted(text, argument);
    } else {
      text += argument;
    }
  }
  return text;
}

}  // namespace platform

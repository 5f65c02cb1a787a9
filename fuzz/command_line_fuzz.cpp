// Fuzz target: arguments joined into a Windows argument text split back into the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/win_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // NUL separates the arguments: no argument of a command line can hold one.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (platform::SplitArguments(platform::JoinArguments(arguments)) != arguments) std::abort();

  // Any text: its split, joined and split again, is the same split.
  const std::vector<std::string> split = platform::SplitArguments(input);
  if (platform::SplitArguments(platform::JoinArguments(split)) != split) std::abort();
  platform::ProgramCandidates(input);
  return 0;
}

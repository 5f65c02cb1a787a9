// `zenlo-machine reg`: query, add, delete, export and dump the machine's HKEY_LOCAL_MACHINE.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "hive.h"

namespace zenlo::machine {

// Bad command-line input; the message says what is wrong. Ends the command with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `arguments` follow the word "reg". Returns the exit status of the platform's reg command:
// 0 on success, 1 when the key or value is missing or the hive refuses.
int RunReg(platform::posix::Hive& hive, const std::vector<std::string>& arguments,
           std::ostream& out, std::ostream& err);

extern const char kRegUsage[];

}  // namespace zenlo::machine

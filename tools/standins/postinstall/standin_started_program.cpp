// Stand-in for a program the installation only starts: notes that it ran and with what.
//
// Appends "<STANDIN_PROGRAM_NAME><TAB><Windows argument text>" as one line to standins.log in
// the machine folder ($ZENLO_MACHINE, else the default machine) and exits 0. Built once per
// program it plays (the post-installation program, the server's administration tool).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "posix_platform.h"

#ifndef STANDIN_PROGRAM_NAME
#error "STANDIN_PROGRAM_NAME names the program this stand-in plays"
#endif

int main(int argc, char** argv) {
  try {
    platform::posix::Options options;
    options.hostArguments.assign(argv + 1, argv + argc);
    const auto machine = platform::posix::OpenPlatform(options);
    const std::string line =
        std::string(STANDIN_PROGRAM_NAME) + "\t" + machine->processes().ArgumentText() + "\n";
    const std::string log = (machine->machineFolder() / "standins.log").string();
    // One write on an O_APPEND file: lines of programs running at once never interleave.
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      std::cerr << STANDIN_PROGRAM_NAME << " stand-in: cannot append to " << log << ": "
                << std::strerror(errno) << "\n";
      if (fd >= 0) ::close(fd);
      return 1;
    }
    ::close(fd);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << STANDIN_PROGRAM_NAME << " stand-in: " << error.what() << "\n";
    return 1;
  }
}

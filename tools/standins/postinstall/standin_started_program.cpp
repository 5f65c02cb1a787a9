// Stand-in for a program the installation only starts: notes that it ran and with what.
//
// Appends "<STANDIN_PROGRAM_NAME><TAB><Windows argument text>" as one line to the machine's
// stand-ins log (standins.log in the machine folder; in the Windows folder on Windows) and exits
// 0. Built once per program it plays (the post-installation program, the server's
// administration tool).
#include <iostream>
#include <string>

#include "standin_machine.h"

#ifndef STANDIN_PROGRAM_NAME
#error "STANDIN_PROGRAM_NAME names the program this stand-in plays"
#endif

int main(int argc, char** argv) {
  try {
    const auto machine = standin::OpenMachine(argc, argv);
    const std::string error = standin::AppendToLog(std::string(STANDIN_PROGRAM_NAME) + "\t" +
                                                   machine->processes().ArgumentText());
    if (error.empty()) return 0;
    std::cerr << STANDIN_PROGRAM_NAME << " stand-in: " << error << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << STANDIN_PROGRAM_NAME << " stand-in: " << error.what() << "\n";
    return 1;
  }
}

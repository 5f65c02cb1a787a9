// Stand-in for the data-access installer: works a few seconds, notes its end in the stand-ins'
// log ("mdac_typ.exe<TAB>ended", so a test can tell what came after it), and can play a reboot
// request.
//
// ZENLO_STANDIN_DELAY_MS  how long the "installation" takes (default 3000 ms)
// ZENLO_MDAC_REBOOT=1     afterwards the user accepts a reboot: the program that started this one
//                         is killed outright, as a restart would end it, and never reaches its
//                         last steps.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "standin_machine.h"

namespace {

constexpr long kDefaultDelayMs = 3000;

long DelayMs() {
  const char* text = std::getenv("ZENLO_STANDIN_DELAY_MS");
  if (text == nullptr || *text == '\0') return kDefaultDelayMs;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0) {
    std::cerr << "standin-mdac: ignoring ZENLO_STANDIN_DELAY_MS=" << text << "\n";
    return kDefaultDelayMs;
  }
  return value;
}

bool RebootRequested() {
  const char* text = std::getenv("ZENLO_MDAC_REBOOT");
  return text != nullptr && std::string(text) == "1";
}

}  // namespace

int main() {
  std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs()));
  const std::string error = standin::AppendToLog("mdac_typ.exe\tended");
  if (!error.empty()) std::cerr << "standin-mdac: " << error << "\n";
  if (RebootRequested()) standin::EndStarter();
  return 0;
}

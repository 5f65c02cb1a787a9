// Runs the contract rows once for every implementation that registered itself.
#include "contract_machine.h"

namespace contract {

std::vector<Implementation>& Implementations() {
  static std::vector<Implementation> implementations;
  return implementations;
}

INSTANTIATE_TEST_SUITE_P(Each, PlatformContract, ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace contract

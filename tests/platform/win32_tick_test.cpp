// The 64-bit tick that stands in for GetTickCount64 on Windows XP: it goes on across the wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tick_count.h"

namespace {

// Next turns 32-bit readings into a 64-bit count, where a reading below the previous one adds
// 2^32. In "two wraps", 0xF0000000 then 3 gives 2^32+3, the next 0xF0000000 stays in that wrap,
// and 2 adds another: 2*2^32+2. Equal readings are no wrap.
TEST(WrapSafeTickTest, CountsEachWrapOfTheTickCount) {
  constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
  struct Row {
    const char* name;
    std::vector<std::uint32_t> readings;
    std::uint64_t last;
  };
  const Row rows[] = {
      {"no wrap", {5, 1000, 0xFFFFFFF0u}, 0xFFFFFFF0u},
      {"the same reading twice", {7, 7}, 7},
      {"one wrap", {0xFFFFFFF0u, 0x10}, kWrap + 0x10},
      {"a wrap onto zero", {0xFFFFFFFFu, 0}, kWrap},
      {"two wraps", {0xF0000000u, 3, 0xF0000000u, 2}, 2 * kWrap + 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::win32::WrapSafeTick tick;
    std::uint64_t last = 0;
    for (std::uint32_t reading : row.readings) {
      const std::uint64_t next = tick.Next(reading);
      // The count never goes backwards.
      EXPECT_GE(next, last);
      last = next;
    }
    EXPECT_EQ(last, row.last);
  }
}

}  // namespace

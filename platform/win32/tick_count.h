// A 64-bit millisecond tick that survives the 32-bit tick count's wrap after 49.7 days.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::win32 {

// Extends a 32-bit tick count to 64 bits: each reading that is smaller than the last one counts
// a wrap. Readings must come at least once every 49.7 days, which every waiting program does.
// Safe from several threads at once.
class WrapSafeTick {
 public:
  constexpr WrapSafeTick() = default;

  std::uint64_t Next(std::uint32_t now) {
    std::uint64_t last = last_.load();
    std::uint64_t next = 0;
    do {
      const auto lastLow = static_cast<std::uint32_t>(last);
      const std::uint64_t high = (last >> 32) + (now < lastLow ? 1 : 0);
      next = (high << 32) | now;
    } while (!last_.compare_exchange_weak(last, next));
    return next;
  }

 private:
  std::atomic<std::uint64_t> last_{0};
};

}  // namespace platform::win32

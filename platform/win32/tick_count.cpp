// GetTickCount64 for the runtime libraries on every Windows from XP: the threads library calls it
// for its timed waits, and a direct import would keep the programs from starting on XP.
#include <windows.h>

#include <atomic>

#include "tick_count.h"

namespace {

using TickCount64Proc = ULONGLONG(WINAPI*)();

// Constant-initialized, so no guard (whose wait could come back here) protects them.
constinit std::atomic<TickCount64Proc> systemTickCount64{nullptr};
constinit std::atomic<bool> lookedUp{false};
constinit platform::win32::WrapSafeTick wrapSafeTick;

// Vista and later have their own; looked up by name in kernel32 (mapped in every process). Two
// threads may both look it up the first time: they find the same.
TickCount64Proc SystemTickCount64() {
  if (!lookedUp.load(std::memory_order_acquire)) {
    systemTickCount64.store(reinterpret_cast<TickCount64Proc>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetTickCount64"))));
    lookedUp.store(true, std::memory_order_release);
  }
  return systemTickCount64.load();
}

ULONGLONG WINAPI TickCount64() {
  if (const TickCount64Proc system = SystemTickCount64()) return system();
  return wrapSafeTick.Next(::GetTickCount());
}

}  // namespace

// The import slot the libraries' calls go through, filled here instead of by the loader. The
// linker is told to look for it first (platform/win32/CMakeLists.txt), so kernel32's is never
// taken.
extern "C" TickCount64Proc zenlo_tick_count_64_slot asm("__imp__GetTickCount64@0");
TickCount64Proc zenlo_tick_count_64_slot = TickCount64;

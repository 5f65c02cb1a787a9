// Time from a program's start to its first window drawn on the screen, and its peak working set,
// on Windows.
//
// usage: bench_first_draw PROGRAM [ARGUMENTS]
// Starts PROGRAM, waits for its first visible top-level window to be painted (sampled pixels of
// the screen differ from what it showed there before the start), reads the program's peak
// working set, ends it and prints "first_draw=<seconds> peak_kib=<peak working set>".
#include <windows.h>
// psapi.h needs the types of windows.h before it.
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using Clock = std::chrono::steady_clock;

// The screen's pixels, taken at once.
class ScreenShot {
 public:
  ScreenShot() : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen);
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    SelectObject(memory_, bitmap_);
    BitBlt(memory_, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(nullptr, screen);
  }
  ~ScreenShot() {
    DeleteDC(memory_);
    DeleteObject(bitmap_);
  }
  ScreenShot(const ScreenShot&) = delete;
  ScreenShot& operator=(const ScreenShot&) = delete;

  // The pixel at (x, y); 0 outside the screen.
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return static_cast<const DWORD*>(bits_)[y * width_ + x];
  }

 private:
  int width_, height_;
  HDC memory_;
  HBITMAP bitmap_;
  void* bits_ = nullptr;
};

struct Search {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// Whether the window shows something else than the screen showed there before at any point of
// a grid spread over it: it has been painted.
bool Painted(HWND window, const ScreenShot& before) {
  RECT box{};
  if (!GetWindowRect(window, &box)) return false;
  const ScreenShot now;
  const int width = box.right - box.left, height = box.bottom - box.top;
  for (int fx : {1, 3, 5, 7}) {
    for (int fy : {1, 3, 5, 7}) {
      const int x = box.left + width * fx / 8, y = box.top + height * fy / 8;
      if (now.At(x, y) != before.At(x, y)) return true;
    }
  }
  return false;
}

// The program's path in quotes and its arguments joined as the launcher's own line joins them:
// the wizard compares its argument text as a whole with the start switch, and a switch in quotes
// would show the refusal box instead of the first page.
std::string CommandLineOf(int argc, char** argv) {
  std::string line = '"' + std::string(argv[1]) + '"';
  if (argc > 2) line += ' ' + platform::JoinArguments({argv + 2, argv + argc});
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS]\n", argv[0]);
    return 2;
  }
  const ScreenShot before;
  std::string commandLine = CommandLineOf(argc, argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const auto start = Clock::now();
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "bench_first_draw: start %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  // Each look at the screen asks the one Wine server that the starting program needs as well:
  // looked for only once the program first waits for input, its start is not slowed by them.
  WaitForInputIdle(process.hProcess, 30'000);
  Search search{process.dwProcessId};
  const auto giveUp = start + std::chrono::seconds(30);
  for (;;) {
    if (!search.found) EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found && Painted(search.found, before)) break;
    if (Clock::now() > giveUp) {
      std::fprintf(stderr, "bench_first_draw: no window drawn within 30 s\n");
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
    Sleep(1);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("first_draw=%.6f peak_kib=%lu\n", seconds,
              static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
  return 0;
}

// The yardstick of the wizard's database copy on Windows: the platform's own CopyFileA in a loop.
//
// usage: bench_copy_reference SOURCE-FOLDER TARGET-FOLDER plain|flush
// Copies every file of SOURCE-FOLDER into TARGET-FOLDER (made when missing) with CopyFileA; with
// `flush` each copy is then opened and flushed with FlushFileBuffers. Prints "seconds=<time of
// the listing and the loop>".
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool FlushFile(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file);
  CloseHandle(file);
  return flushed;
}

// Returns the number of files copied, or -1 with the failed path printed.
int CopyAll(const std::string& from, const std::string& to, bool flush) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string target = to + "\\" + found.cFileName;
    if (!CopyFileA((from + "\\" + found.cFileName).c_str(), target.c_str(), FALSE) ||
        (flush && !FlushFile(target))) {
      std::fprintf(stderr, "bench_copy_reference: %s: error %lu\n", target.c_str(), GetLastError());
      FindClose(search);
      return -1;
    }
    ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE-FOLDER TARGET-FOLDER plain|flush\n", argv[0]);
    return 2;
  }
  CreateDirectoryA(argv[2], nullptr);
  const auto start = std::chrono::steady_clock::now();
  const int count = CopyAll(argv[1], argv[2], std::strcmp(argv[3], "flush") == 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (count < 0) return 1;
  std::printf("seconds=%.6f files=%d\n", seconds, count);
  return 0;
}

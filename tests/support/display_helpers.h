// Helpers of the tests that need an X display: finding a window and typing into it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace platform::test {

// Whether the display tests can run here.
inline const char* DisplayMissing() {
  if (!std::getenv("DISPLAY")) return "no X display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return "no xdotool";
  return nullptr;
}

// What a shell command prints, without the line break at the end.
inline std::string Output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// The id of the first visible window whose name matches the regular expression, or nothing
// after the time limit. Searches are repeated: a window of another test closing during a search
// makes xdotool fail.
inline std::optional<std::string> FindWindowMatching(
    const std::string& pattern, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const std::string command =
      "xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null | head -n 1";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string id = Output(command);
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// The id of the visible window of exactly that title, or empty after the time limit.
inline std::string FindWindow(const std::string& title,
                              std::chrono::seconds limit = std::chrono::seconds(20)) {
  return FindWindowMatching("^" + title + "$", limit).value_or("");
}

// Whether a visible window whose name matches the regular expression is there now.
inline bool WindowShown(const std::string& pattern) {
  return !Output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null").empty();
}

// Types keys (xdotool key names) into the window of that title from another thread, as a
// person would; the keys go to that window whichever window has the focus.
class Typist {
 public:
  Typist(std::string title, std::string keys)
      : thread_([title = std::move(title), keys = std::move(keys)] {
          const std::string id = FindWindow(title);
          if (id.empty()) return;
          const std::string command =
              "xdotool key --window " + id + " --delay 30 " + keys + " >/dev/null 2>&1";
          (void)std::system(command.c_str());
        }) {}
  ~Typist() { thread_.join(); }
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;

 private:
  std::thread thread_;
};

}  // namespace platform::test

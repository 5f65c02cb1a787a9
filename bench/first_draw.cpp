// Time from a program's start to its first window drawn on the screen, and its peak memory.
//
// usage: bench_first_draw COMMAND [ARG ...]
// Starts COMMAND on the current display, waits for its first top-level window to be mapped and
// then painted (sampled pixels differ from what the screen showed there before the start),
// ends the program and prints "first_draw=<seconds> peak_kib=<its largest resident size>".
// For a display without a window manager (Xvfb), where top-level windows are the root's children.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The points sampled: a grid spread over the window.
std::vector<std::array<int, 2>> Points(int width, int height) {
  std::vector<std::array<int, 2>> points;
  for (int fx : {1, 3, 5, 7}) {
    for (int fy : {1, 3, 5, 7}) points.push_back({width * fx / 8, height * fy / 8});
  }
  return points;
}

// Whether the window shows something else than the screen showed there before the program
// started at any sampled point: it has been painted.
bool Painted(Display* display, Window window, XImage* screenBefore) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return false;
  }
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool painted = false;
  for (const auto& [px, py] : Points(attributes.width, attributes.height)) {
    const int sx = x + px, sy = y + py;
    if (sx < 0 || sy < 0 || sx >= screenBefore->width || sy >= screenBefore->height) continue;
    if (XGetPixel(image, px, py) != XGetPixel(screenBefore, sx, sy)) painted = true;
  }
  XDestroyImage(image);
  return painted;
}

// The first top-level window mapped from now on.
Window NextMappedWindow(Display* display) {
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARG ...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bench_first_draw: no display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const Window root = DefaultRootWindow(display);
  XImage* screenBefore = XGetImage(display, root, 0, 0, DisplayWidth(display, 0),
                                   DisplayHeight(display, 0), AllPlanes, ZPixmap);

  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror("bench_first_draw: start");
    return 1;
  }
  const Window window = NextMappedWindow(display);
  while (!Painted(display, window, screenBefore)) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::printf("first_draw=%.6f peak_kib=%ld\n", seconds, usage.ru_maxrss);
  XDestroyImage(screenBefore);
  XCloseDisplay(display);
  return 0;
}

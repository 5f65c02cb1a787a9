// The yardstick of the wizard's start-up on Windows: a bare Win32 program that opens one window
// of the wizard's size and style and waits.
#include <windows.h>

#include "FrmMainLayout.h"
#include "platform/ui.h"

namespace {

// There is no WS_THICKFRAME, WS_MINIMIZEBOX or WS_MAXIMIZEBOX, so the window has a fixed size and
// only the close box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting WM_QUIT makes GetMessageA return 0, which ends the loop below. Without it the process
  // would keep waiting after its window closed.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // System colour brushes are given as the colour index plus one, as Win32 requires.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "BenchBareWindow";
  RegisterClassA(&windowClass);
  const platform::ui::WindowDef def = zenlo::FrmMainWindowDef();
  // The wizard's client size, converted from twips to pixels.
  RECT frame{0, 0, def.clientWidth / platform::ui::kTwipsPerPixel,
             def.clientHeight / platform::ui::kTwipsPerPixel};
  // The rectangle grows to the outer size, caption and frame included, so the client area keeps
  // the size computed above.
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const HWND window =
      CreateWindowExA(kExStyle, windowClass.lpszClassName, def.caption.c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  // GetMessageA returns -1 on failure and 0 on WM_QUIT; "> 0" stops on either of them.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

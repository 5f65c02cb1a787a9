// A library that tells it was loaded: on attach it creates NAME.loaded (NAME its own file name)
// in the folder ZENLO_DLL_MARKERS names, so a test finds every process it ran in.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char folder[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  if (!::GetEnvironmentVariableA("ZENLO_DLL_MARKERS", folder, sizeof folder)) return TRUE;
  const DWORD length = ::GetModuleFileNameA(self, path, sizeof path);
  const std::string own(path, length);
  const std::string marker =
      std::string(folder) + "\\" + own.substr(own.find_last_of("\\/") + 1) + ".loaded";
  const HANDLE file = ::CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return TRUE;
}

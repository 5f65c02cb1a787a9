// The real Windows implementation in the contract suite: the rows run on the machine's own drive
// C: and HKEY_LOCAL_MACHINE, so each row's machine removes what the rows create, before and after.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract_machine.h"
#include "win32_platform.h"

namespace contract {
namespace {

namespace fs = std::filesystem;

// What the rows create on the machine; removed before and after every row, nothing else is.
const char* const kRowEntries[] = {
    "C:\\mysql",       "C:\\Media",           "C:\\data",
    "C:\\sys",         "C:\\nowhere",         "C:\\Program Files\\Tool",
    "C:\\Program.exe", "C:\\copy.dll",        "C:\\.Setup.iss",
    "C:\\Setup.iss",   "C:\\WINDOWS\\my.ini", "C:\\WINDOWS\\stand-in.exe",
};
constexpr char kRowKey[] = "SOFTWARE\\Zenlo";

void Remove(const fs::path& path) {
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(path, ignored))) return;
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    ::SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  ::SetFileAttributesA(path.string().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(path, ignored);
}

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// The program the process rows start: built beside this test.
std::string ChildProgram() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return (fs::path(std::string(buffer, length)).parent_path() / "contract_child.exe").string();
}

class Win32Machine : public Machine {
 public:
  Win32Machine() { Clean(); }
  ~Win32Machine() override {
    for (DWORD pid : started_) EndProgram(pid);
    Clean();
  }

  platform::Registry& registry() override { return platform_->registry(); }
  platform::SysInfo& sysinfo() override { return platform_->sysinfo(); }
  platform::Files& files() override { return platform_->files(); }
  platform::Processes& processes() override { return platform_->processes(); }

  // Under Wine the test run maps D: (Wine's drives are links in its prefix, which no Windows
  // call makes); on Windows the drive is substituted for a scratch folder.
  void AddDrive(char letter) override {
    const std::string root = std::string(1, letter) + ":\\";
    if (::GetFileAttributesA(root.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    const fs::path folder = fs::temp_directory_path() / ("zenlo-drive-" + std::string(1, letter));
    fs::create_directories(folder);
    ASSERT_TRUE(::DefineDosDeviceA(0, root.substr(0, 2).c_str(), folder.string().c_str()));
    substituted_.push_back(root.substr(0, 2));
  }
  void PutFolder(const std::string& path) override { fs::create_directories(path); }
  void PutFile(const std::string& path, const std::string& bytes) override {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void PutHiddenFile(const std::string& path, const std::string& bytes) override {
    PutFile(path, bytes);
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  }
  void MakeReadOnly(const std::string& path) override {
    ::SetFileAttributesA(path.c_str(),
                         ::GetFileAttributesA(path.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  void PutProgram(const std::string& path) override {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(::CopyFileA(ChildProgram().c_str(), path.c_str(), FALSE)) << ChildProgram();
  }
  void EndProgram(platform::DWORD processId) override {
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
      ::TerminateProcess(process, 1);
      ::WaitForSingleObject(process, 10000);
      ::CloseHandle(process);
    }
  }
  bool UnderWine() const override { return contract::UnderWine(); }
  // Under Wine: D:, which the test run maps, and Z: (the host's root), Wine's difference. On
  // Windows: the machine's own drives besides C:.
  std::vector<std::string> DrivesBeyondTheRows() const override {
    if (UnderWine()) return {"D:\\", "Z:\\"};
    std::vector<std::string> drives;
    for (std::string& drive : platform::win32::OpenPlatform({})->files().GetLogicalDrives()) {
      if (drive != "C:\\") drives.push_back(std::move(drive));
    }
    return drives;
  }

 private:
  void Clean() {
    for (const char* entry : kRowEntries) Remove(entry);
    for (char letter : {'D'}) {
      const std::string root = std::string(1, letter) + ":\\";
      std::error_code ignored;
      if (::GetFileAttributesA(root.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      for (const auto& entry : fs::directory_iterator(root, ignored)) Remove(entry.path());
    }
    for (const std::string& drive : substituted_) {
      ::DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    }
    substituted_.clear();
    // The key with everything below it (shlwapi's, as the programs are built for Windows XP).
    ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, kRowKey);
  }

  std::unique_ptr<platform::Platform> platform_ = platform::win32::OpenPlatform({});
  std::vector<std::string> substituted_;
  std::vector<DWORD> started_;
};

const Registration registration{{"win32", [] { return std::make_unique<Win32Machine>(); }}};

}  // namespace
}  // namespace contract

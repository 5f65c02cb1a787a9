// Where the Windows copy writes before a file is whole: a hidden folder of the writer's own that
// never shows among the folder's files, goes with the writer, and goes stale when the writer dies.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "win32_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr char kFolder[] = "C:\\data";

// Every entry of `folder`, hidden ones too, as the system lists them.
std::set<std::string> RawEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string ChildProgram() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return (fs::path(std::string(buffer, length)).parent_path() / "contract_child.exe").string();
}

// A started program, ended at once or when the object goes.
class Child {
 public:
  Child() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = '"' + ChildProgram() + '"';
    EXPECT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process_));
  }
  ~Child() {
    End();
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  void End() {
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, 10000);
  }
  DWORD id() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_{};
};

class Win32Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    fs::create_directories(std::string(kFolder) + "\\src");
    for (const char* name : {"a.frm", "b.myd", "c.myi"}) {
      std::ofstream(std::string(kFolder) + "\\src\\" + name, std::ios::binary) << name;
    }
  }
  void TearDown() override { Clean(); }

  static void Clean() {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(kFolder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      ::SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(kFolder, ignored);
  }

  static void CopyAll(platform::Files& files, const std::string& into) {
    for (const char* name : {"a.frm", "b.myd", "c.myi"}) {
      ASSERT_EQ(files.CopyFileA(std::string(kFolder) + "\\src\\" + name, into + "\\" + name), 0u)
          << name;
    }
  }

  static std::string CopyFolderOf(DWORD pid) {
    return std::string(kFolder) + "\\db\\.zenlo-" + std::to_string(pid);
  }
};

TEST_F(Win32Copies, OnlyTheCopiedFilesShowAndStayOnceTheWriterEnds) {
  const std::string into = std::string(kFolder) + "\\db";
  fs::create_directories(into);
  {
    auto platform = platform::win32::OpenPlatform({});
    CopyAll(platform->files(), into);
    std::vector<std::string> listed;
    ASSERT_EQ(platform->files().ListOrdinaryFiles(into + "\\*", &listed), 0u);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.frm", "b.myd", "c.myi"}));
    // Its copy folder removed behind its back is made again for the next copy.
    fs::remove_all(CopyFolderOf(::GetCurrentProcessId()));
    CopyAll(platform->files(), into);
    // Text files are written the same way: nothing of theirs stays beside them either.
    ASSERT_EQ(platform->files().WriteTextFile(into + "\\my.ini", {"[mysqld]"}), 0u);
  }
  EXPECT_EQ(RawEntries(into), (std::set<std::string>{"a.frm", "b.myd", "c.myi", "my.ini"}));
}

TEST_F(Win32Copies, ACopyFolderWhoseWriterEndedGoesWithTheNextCopy) {
  const std::string into = std::string(kFolder) + "\\db";
  Child ended, running;
  ended.End();
  for (DWORD writer : {ended.id(), running.id()}) {
    fs::create_directories(CopyFolderOf(writer));
    std::ofstream(CopyFolderOf(writer) + "\\0.tmp", std::ios::binary) << "half a copy";
  }
  CopyAll(platform::win32::OpenPlatform({})->files(), into);
  EXPECT_FALSE(fs::exists(CopyFolderOf(ended.id())));
  EXPECT_TRUE(fs::exists(CopyFolderOf(running.id()) + "\\0.tmp"));
}

}  // namespace

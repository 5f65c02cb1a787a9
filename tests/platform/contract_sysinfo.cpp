// Folder, identity and version rows: the buffer and count conventions of each query.
#include <cstring>
#include <string>

#include "contract_machine.h"
#include "platform/win_text.h"

namespace contract {
namespace {

using namespace platform;

TEST_P(PlatformContract, FolderQueriesReportLengthOrTheSizeNeeded) {
  struct Row {
    const char* call;
    UINT (SysInfo::*query)(char*, UINT);
    std::string folder;
  };
  const Row rows[] = {
      {"GetWindowsDirectoryA", &SysInfo::GetWindowsDirectoryA, "C:\\WINDOWS"},
      {"GetSystemDirectoryA", &SysInfo::GetSystemDirectoryA, "C:\\WINDOWS\\system32"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    std::string buffer(255, ' ');
    const UINT length = (sysinfo.*row.query)(buffer.data(), 255);
    EXPECT_EQ(length, row.folder.size());
    // Written with its terminator; the letter case is the installation's (C:\Windows since 7).
    EXPECT_TRUE(EqualsIgnoreCase(buffer.c_str(), row.folder)) << buffer.c_str();

    std::string small(4, ' ');
    EXPECT_EQ((sysinfo.*row.query)(small.data(), 4), row.folder.size() + 1);
  }
}

// A name query: its result, the count it left, and the name it wrote.
struct NameQuery {
  BOOL ok;
  DWORD count;
  std::string name;
};

NameQuery QueryName(BOOL (SysInfo::*query)(char*, DWORD*), SysInfo& sysinfo, DWORD size) {
  std::string buffer(255, ' ');
  NameQuery result{kFalse, size, {}};
  result.ok = (sysinfo.*query)(buffer.data(), &result.count);
  if (result.ok) result.name = buffer.c_str();
  return result;
}

TEST_P(PlatformContract, NameQueriesCountTheirOwnWay) {
  struct Row {
    const char* call;
    BOOL (SysInfo::*query)(char*, DWORD*);
    DWORD terminatorCounted;  // the user name's count includes the NUL, the computer's does not
  };
  const Row rows[] = {
      {"GetUserNameA", &SysInfo::GetUserNameA, 1},
      {"GetComputerNameA", &SysInfo::GetComputerNameA, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    const NameQuery full = QueryName(row.query, sysinfo, 255);
    ASSERT_NE(full.ok, kFalse);
    ASSERT_FALSE(full.name.empty());
    EXPECT_EQ(full.count, full.name.size() + row.terminatorCounted);

    // Room for all but the terminator is too little; the count then says what is needed.
    const auto tight = static_cast<DWORD>(full.name.size());
    const NameQuery small = QueryName(row.query, sysinfo, tight);
    EXPECT_EQ(small.ok, kFalse);
    EXPECT_EQ(small.count, full.name.size() + 1);
  }
}

TEST_P(PlatformContract, VersionQueryReportsTheNtFamily) {
  OSVERSIONINFOA info;
  std::memset(&info, 0xCC, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_NE(sysinfo.GetVersionExA(&info), kFalse);
  EXPECT_EQ(info.dwPlatformId, kVerPlatformWin32Nt);
  EXPECT_EQ(info.dwOSVersionInfoSize, sizeof info);
  EXPECT_NE(std::memchr(info.szCSDVersion, '\0', sizeof info.szCSDVersion), nullptr);
}

}  // namespace
}  // namespace contract

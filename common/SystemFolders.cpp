// Folder, identity and separator helpers: a 255-character buffer of blanks per query.
#include "SystemFolders.h"

#include <algorithm>

namespace zenlo {

using namespace platform;

namespace {

constexpr UINT kBufferSize = 255;

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string AppendUnless(std::string_view text, std::string_view separators) {
  const std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && separators.find(trimmed.back()) != std::string_view::npos) {
    return std::string(text);
  }
  return std::string(text) + "\\";
}

// The first n characters of the buffer; the whole buffer when n says it was too small.
std::string FolderQuery(UINT (SysInfo::*query)(char*, UINT), SysInfo& sysinfo) {
  std::string buffer(kBufferSize, ' ');
  const UINT length = (sysinfo.*query)(buffer.data(), kBufferSize);
  return buffer.substr(0, std::min(length, kBufferSize));
}

}  // namespace

std::string AppendSeparator(std::string_view text) { return AppendUnless(text, "\\/"); }

std::string AppendBackslash(std::string_view text) { return AppendUnless(text, "\\"); }

std::string QueryWindowsFolder(SysInfo& sysinfo) {
  return AppendSeparator(FolderQuery(&SysInfo::GetWindowsDirectoryA, sysinfo));
}

std::string QuerySystemFolder(SysInfo& sysinfo) {
  return AppendSeparator(FolderQuery(&SysInfo::GetSystemDirectoryA, sysinfo));
}

std::string QuerySystemFolderBare(SysInfo& sysinfo) {
  return FolderQuery(&SysInfo::GetSystemDirectoryA, sysinfo);
}

std::string QueryUserName(SysInfo& sysinfo) {
  std::string buffer(kBufferSize, ' ');
  DWORD count = kBufferSize;
  // The count includes the terminator here, unlike the computer name's.
  if (!sysinfo.GetUserNameA(buffer.data(), &count) || count == 0) return {};
  return buffer.substr(0, std::min<DWORD>(count - 1, kBufferSize));
}

std::string QueryComputerName(SysInfo& sysinfo) {
  std::string buffer(kBufferSize, ' ');
  DWORD count = kBufferSize;
  if (!sysinfo.GetComputerNameA(buffer.data(), &count)) return {};
  return buffer.substr(0, std::min<DWORD>(count, kBufferSize));
}

}  // namespace zenlo

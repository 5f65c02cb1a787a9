// Folder, identity and version queries of the emulated machine.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/error.h"
#include "rules/query_buffers.h"
#include "rules/system.h"
#include "service_parts.h"

namespace platform::posix {

namespace {

constexpr char kWindowsFolder[] = "C:\\WINDOWS";
constexpr char kSystemFolder[] = "C:\\WINDOWS\\system32";
constexpr std::size_t kNetBiosNameLength = 15;

// An unset variable gives nullopt while a set but empty one gives "", so ZENLO_USER_NAME= yields
// an empty user name rather than the host's.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string HostUserName() {
  // The effective user's account name comes first, then $USER, then "user".
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) {
    return entry->pw_name;
  }
  return Environment("USER").value_or("user");
}

// A NetBIOS name: the host name's first label, upper case, at most 15 characters.
std::string HostComputerName() {
  char host[256] = {};
  // The buffer is zeroed and one byte is held back, so the name is terminated even when the host
  // name fills the buffer. For example, "build-box.example.org" becomes "BUILD-BOX", and a longer
  // first label keeps only its first 15 characters.
  if (::gethostname(host, sizeof host - 1) != 0) return "LOCALHOST";
  std::string name(host, std::strcspn(host, "."));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return name.substr(0, kNetBiosNameLength);
}

DWORD PlatformId() {
  const std::optional<std::string> text = Environment("ZENLO_PLATFORM_ID");
  // When the variable is unset, the NT family is reported.
  if (!text) return kVerPlatformWin32Nt;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text->c_str(), &end, 10);
  // Refused: empty text, trailing characters, a value out of range or above 32 bits, and a leading
  // '-', which strtoul would otherwise negate into a large value.
  if (text->empty() || *end != '\0' || errno != 0 || value > 0xffffffffUL || text->front() == '-') {
    throw Error("Read the platform family from ZENLO_PLATFORM_ID (a number)", *text,
                kErrorInvalidParameter);
  }
  return static_cast<DWORD>(value);
}

class PosixSysInfo final : public SysInfo {
 public:
  // All three values are read once here, so later changes to the environment do not reach the
  // calls.
  PosixSysInfo()
      : userName_(Environment("ZENLO_USER_NAME").value_or(HostUserName())),
        computerName_(Environment("ZENLO_COMPUTER_NAME").value_or(HostComputerName())),
        platformId_(PlatformId()) {}

  UINT GetWindowsDirectoryA(char* buffer, UINT size) override {
    return FillFolderBuffer(kWindowsFolder, buffer, size);
  }

  UINT GetSystemDirectoryA(char* buffer, UINT size) override {
    return FillFolderBuffer(kSystemFolder, buffer, size);
  }

  BOOL GetUserNameA(char* buffer, DWORD* count) override {
    // The user name's count includes the terminator and the computer name's count does not,
    // matching the two Windows calls.
    return FillNameBuffer(userName_, buffer, count, NameCount::WithTerminator);
  }

  BOOL GetComputerNameA(char* buffer, DWORD* count) override {
    return FillNameBuffer(computerName_, buffer, count, NameCount::WithoutTerminator);
  }

  BOOL GetVersionExA(OSVERSIONINFOA* info) override {
    return rules::FillVersionRecord(platformId_, info);
  }

 private:
  std::string userName_;
  std::string computerName_;
  DWORD platformId_;
};

}  // namespace

std::unique_ptr<SysInfo> MakeSysInfo() { return std::make_unique<PosixSysInfo>(); }

}  // namespace platform::posix

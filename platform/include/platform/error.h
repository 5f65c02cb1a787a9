// The exception that carries a failed platform operation to the program's error report.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/types.h"

namespace platform {

// Raised for a failure that the calling step does not ignore. It names what was attempted
// ("Start program"), what it was attempted on (a path or command line) and the Windows code.
class Error : public std::runtime_error {
 public:
  Error(std::string operation, std::string subject, DWORD code);

  const std::string& operation() const { return operation_; }
  const std::string& subject() const { return subject_; }
  DWORD code() const { return code_; }

 private:
  std::string operation_;
  std::string subject_;
  DWORD code_;
};

// The system's wording for a Windows result code, e.g. "The system cannot find the file specified."
std::string DescribeError(DWORD code);

// ERROR_DISK_FULL or ERROR_HANDLE_DISK_FULL: nothing more fits on the disk.
bool IsDiskFull(DWORD code);

// Throws Error(operation, subject, code) when `code` says the disk is full. Steps that ignore
// their failures still end on a full disk: going on would report success over missing data.
void ThrowIfDiskFull(DWORD code, const std::string& operation, const std::string& subject);

// Throws Error(operation, subject, code) unless code is ERROR_SUCCESS.
void ThrowIfFailed(DWORD code, const std::string& operation, const std::string& subject);

}  // namespace platform

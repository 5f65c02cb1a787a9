// Platform errors: the exception type and the system's wording of each result code.
#include "platform/error.h"

namespace platform {

namespace {

std::string Message(const std::string& operation, const std::string& subject, DWORD code) {
  std::string text = operation;
  if (!subject.empty()) text += " \"" + subject + "\"";
  return text + ": " + DescribeError(code);
}

}  // namespace

Error::Error(std::string operation, std::string subject, DWORD code)
    : std::runtime_error(Message(operation, subject, code)),
      operation_(std::move(operation)),
      subject_(std::move(subject)),
      code_(code) {}

std::string DescribeError(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_READY: return "The device is not ready.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BUFFER_OVERFLOW: return "The file name is too long.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_MOD_NOT_FOUND: return "The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
    case ERROR_BAD_PATHNAME: return "The specified path is invalid.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_BAD_EXE_FORMAT: return "The program is not a valid application.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_REGISTRY_CORRUPT: return "The registry is corrupted.";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
  }
  return "Error " + std::to_string(code) + ".";
}

void ThrowIfFailed(DWORD code, const std::string& operation, const std::string& subject) {
  if (code != ERROR_SUCCESS) throw Error(operation, subject, code);
}

}  // namespace platform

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
    case kErrorSuccess:
      return "The operation completed successfully.";
    case kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case kErrorAccessDenied:
      return "Access is denied.";
    case kErrorInvalidHandle:
      return "The handle is invalid.";
    case kErrorNotReady:
      return "The device is not ready.";
    case kErrorWriteFault:
      return "The system cannot write to the specified device.";
    case kErrorNoMoreFiles:
      return "There are no more files.";
    case kErrorInvalidParameter:
      return "The parameter is incorrect.";
    case kErrorBufferOverflow:
      return "The file name is too long.";
    case kErrorDiskFull:
      return "There is not enough space on the disk.";
    case kErrorHandleDiskFull:
      return "The disk is full.";
    case kErrorInsufficientBuffer:
      return "The data area passed to a system call is too small.";
    case kErrorInvalidName:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case kErrorModNotFound:
      return "The specified module could not be found.";
    case kErrorProcNotFound:
      return "The specified procedure could not be found.";
    case kErrorBadPathname:
      return "The specified path is invalid.";
    case kErrorAlreadyExists:
      return "Cannot create a file when that file already exists.";
    case kErrorBadExeFormat:
      return "The program is not a valid application.";
    case kErrorMoreData:
      return "More data is available.";
    case kErrorRegistryCorrupt:
      return "The registry is corrupted.";
    case kErrorRegistryIoFailed:
      return "An I/O operation initiated by the registry failed unrecoverably. The registry could "
             "not read in, or write out, or flush, one of the files that contain the system's "
             "image of the registry.";
    case kErrorKeyDeleted:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case kErrorSharingViolation:
      return "The process cannot access the file because it is being used by another process.";
  }
  return "Error " + std::to_string(code) + ".";
}

bool IsDiskFull(DWORD code) { return code == kErrorDiskFull || code == kErrorHandleDiskFull; }

void ThrowIfDiskFull(DWORD code, const std::string& operation, const std::string& subject) {
  if (IsDiskFull(code)) throw Error(operation, subject, code);
}

void ThrowIfFailed(DWORD code, const std::string& operation, const std::string& subject) {
  if (code != kErrorSuccess) throw Error(operation, subject, code);
}

}  // namespace platform

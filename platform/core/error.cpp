// Platform errors: the exception type and the system's wording of each result code.
#include "platform/error.h"

#include <algorithm>
#include <iterator>

#include "system_error_text.h"

namespace platform {

namespace {

// One row of the sorted table: a result code and the system's wording of it.
struct ErrorText {
  DWORD code;
  const char* text;
};

// The system's wording of every code the layer reports itself, and of those the file, process
// and registry calls of the system are known to give; sorted by code.
constexpr ErrorText kErrorTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {23, "Data error (cyclic redundancy check)."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33,
     "The process cannot access the file because another process has locked a portion of "
     "the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {59, "An unexpected network error occurred."},
    {64, "The specified network name is no longer available."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {82, "The directory or file cannot be created."},
    {87, "The parameter is incorrect."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {193, "The program is not a valid application."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {267, "The directory name is invalid."},
    {303, "The file cannot be opened because it is in the process of being deleted."},
    {740, "The requested operation requires elevation."},
    {998, "Invalid access to memory location."},
    {1005, "The volume does not contain a recognized file system."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1015, "The registry is corrupted."},
    {1016,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could "
     "not read in, or write out, or flush, one of the files that contain the system's "
     "image of the registry."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1167, "The device is not connected."},
    {1224,
     "The requested operation cannot be performed on a file with a user-mapped section "
     "open."},
    {1314, "A required privilege is not held by the client."},
    {1392, "The file or directory is corrupted and unreadable."},
    {1450, "Insufficient system resources exist to complete the requested service."},
    {1920, "The file cannot be accessed by the system."},
};

// For operation "Read the registry value", subject "K\v" and a code, this gives: Read the registry
// value "K\v": followed by the description; an empty subject drops the quoted part.
std::string Message(const std::string& operation, const std::string& subject, DWORD code) {
  std::string text = operation;
  if (!subject.empty()) text += " \"" + subject + "\"";
  return text + ": " + DescribeError(code);
}

}  // namespace

// The base is built before the members, so Message still reads operation and subject before they
// are moved into operation_ and subject_.
Error::Error(std::string operation, std::string subject, DWORD code)
    : std::runtime_error(Message(operation, subject, code)),
      operation_(std::move(operation)),
      subject_(std::move(subject)),
      code_(code) {}

std::string DescribeError(DWORD code) {
  // A binary search that holds only while kErrorTexts stays sorted by ascending code; a row out of
  // order could be missed.
  const auto found = std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), code,
                                      [](const ErrorText& row, DWORD c) { return row.code < c; });
  // lower_bound gives the first row whose code is not less than the one asked for, which may be a
  // larger code or the end, hence the equality test.
  if (found != std::end(kErrorTexts) && found->code == code) return found->text;
  // A code of the system's that the table does not know: the system's own wording, if it has one.
  std::string text = SystemErrorText(code);
  // Empty system text falls back to a fixed sentence, so DescribeError never returns empty text.
  return text.empty() ? "No description of this error is known." : text;
}

// Two codes count as a full disk, and the registry module's hive check builds on this test.
bool IsDiskFull(DWORD code) { return code == kErrorDiskFull || code == kErrorHandleDiskFull; }

void ThrowIfDiskFull(DWORD code, const std::string& operation, const std::string& subject) {
  // Only the disk-full codes throw; any other code returns quietly, and the caller must inspect
  // it.
  if (IsDiskFull(code)) throw Error(operation, subject, code);
}

void ThrowIfFailed(DWORD code, const std::string& operation, const std::string& subject) {
  // Every code other than kErrorSuccess throws, with the description in the message.
  if (code != kErrorSuccess) throw Error(operation, subject, code);
}

}  // namespace platform

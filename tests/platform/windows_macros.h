// The macros that <windows.h>, <tlhelp32.h> and <psapi.h> define (an ANSI build with NOMINMAX and
// PSAPI version 2, as mingw-w64 compiles by default), with their values, so that a platform name
// that would collide with them fails the Linux build already.
#pragma once

#include <cstdint>

// Words that the headers turn into other words.
#define interface struct
// Each is defined as the headers define it, so an identifier such as small, near, far, IN, OUT or
// ERROR in platform code is rewritten or erased here just as on Windows, and the clash shows in
// the Linux build.
#define small char
#define near
#define far
#define IN
#define OUT
#define OPTIONAL
#define CONST const
#define VOID void
// A constant or enumerator named ERROR or DELETE would become a number and no longer compile.
#define ERROR 0
#define DELETE (0x00010000L)
// Function-like: only Yield followed by () vanishes, and a bare Yield is left alone.
#define Yield()
#define CALLBACK
#define WINAPI
// In an ANSI build, TEXT leaves the literal as it is.
#define TEXT(quote) quote

// TRUE and FALSE are plain ints here, not bool.
#define TRUE 1
#define FALSE 0
#define INVALID_HANDLE_VALUE ((void*)(std::intptr_t)-1)
#define HKEY_LOCAL_MACHINE ((void*)(std::uintptr_t)((long)0x80000002))

// Error codes are long constants, and a platform name spelled like one of them is replaced by its
// number.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_MORE_DATA 234L
#define ERROR_PARTIAL_COPY 299L
#define ERROR_NOACCESS 998L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L

// Attribute bits combine with |, and INVALID_FILE_ATTRIBUTES is an unsigned long with every bit
// set.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((unsigned long)-1)

// SW_NORMAL is another name for SW_SHOWNORMAL; both are 1.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define STARTF_USESHOWWINDOW 0x00000001

#define TH32CS_SNAPPROCESS 0x00000002
#define PROCESS_QUERY_INFORMATION (0x0400)
#define PROCESS_VM_READ (0x0010)

#define REG_NONE (0)
#define REG_SZ (1)
#define REG_EXPAND_SZ (2)
#define REG_BINARY (3)
#define REG_DWORD (4)
#define REG_MULTI_SZ (7)

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

// Message box styles combine by OR: MB_YESNO | MB_ICONEXCLAMATION is 0x34, the value the UI test
// expects from NativeMessageBoxFlags. MB_ICONERROR and MB_ICONWARNING are aliases.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040L
// The button IDs that a message box returns.
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Function and type names that stand for their ANSI or PSAPI version 2 forms.
#define MessageBox MessageBoxA
// Each unsuffixed name becomes its ANSI form wherever this header is seen, which is why the
// platform's members are already spelled with the A, as the tests' CopyFileA and MessageBoxA are.
#define GetUserName GetUserNameA
#define GetComputerName GetComputerNameA
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetSystemDirectory GetSystemDirectoryA
#define GetVersionEx GetVersionExA
#define OSVERSIONINFO OSVERSIONINFOA
#define CopyFile CopyFileA
#define CreateDirectory CreateDirectoryA
#define DeleteFile DeleteFileA
#define MoveFileEx MoveFileExA
#define SetFileAttributes SetFileAttributesA
#define GetFileAttributes GetFileAttributesA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetTempFileName GetTempFileNameA
#define GetLogicalDriveStrings GetLogicalDriveStringsA
#define GetDriveType GetDriveTypeA
#define RegCreateKey RegCreateKeyA
#define RegOpenKey RegOpenKeyA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
#define CreateProcess CreateProcessA
#define GetCommandLine GetCommandLineA
#define GetStartupInfo GetStartupInfoA
#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandle GetModuleHandleA
#define FormatMessage FormatMessageA
#define OutputDebugString OutputDebugStringA
#define FindResource FindResourceA
#define CreateWindow CreateWindowA
#define CreateWindowEx CreateWindowExA
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define DefWindowProc DefWindowProcA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define IsDialogMessage IsDialogMessageA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadImage LoadImageA
#define LoadBitmap LoadBitmapA
#define DrawText DrawTextA
#define CreateFont CreateFontA
#define GetObject GetObjectA
#define GetClassName GetClassNameA
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA
#define CharUpper CharUpperA
#define CharLower CharLowerA
// Function-like: only GetCurrentTime() with parentheses becomes GetTickCount().
#define GetCurrentTime() GetTickCount()
// With PSAPI version 2, these names go to the K32 functions.
#define EnumProcessModules K32EnumProcessModules
#define GetModuleInformation K32GetModuleInformation
#define GetModuleBaseName K32GetModuleBaseNameA
#define GetProcessImageFileName K32GetProcessImageFileNameA

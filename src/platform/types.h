// Basic types and the Windows values that the installer's code and its packages use.
// The values are Windows' own; they are defined here so that no code outside platform/
// needs a system header.
#pragma once
#include <stddef.h>
#include <stdint.h>

#if defined(VIZODIZ_WIN32)
#define VZ_WINAPI __stdcall
#else
#define VZ_WINAPI
#endif

namespace plat {

using FileHandle = void*;
using WindowHandle = void*;
using LibraryHandle = void*;
using InstanceHandle = void*;

// The value CreateFileA returns on failure.
inline FileHandle InvalidFile() { return reinterpret_cast<FileHandle>(static_cast<intptr_t>(-1)); }

// Maximum length of a path buffer.
constexpr uint32_t kMaxPath = 260;

// File access and creation (CreateFileA).
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kDeleteAccess = 0x00010000u;  // DELETE: the file may be deleted or renamed
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kShareWrite = 2;
constexpr uint32_t kShareDelete = 4;
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlwaysDisposition = 2;
constexpr uint32_t kOpenExistingDisposition = 3;
constexpr uint32_t kOpenAlways = 4;

// Seek origins (SetFilePointer).
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;
constexpr uint32_t kInvalidPosition = 0xFFFFFFFFu;

// System error codes (GetLastError).
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint32_t kErrorCrc = 23;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorHandleEof = 38;
constexpr uint32_t kErrorBadNetPath = 53;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorCallNotImplemented = 120;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorDirectory = 267;  // the path is not a folder
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorNegativeSeek = 131;

// Drive types (GetDriveTypeA).
constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;
constexpr uint32_t kDriveRamdisk = 6;

// Platform ids (OSVERSIONINFOA).
constexpr uint32_t kPlatformWin32s = 0;
constexpr uint32_t kPlatformWindows = 1;
constexpr uint32_t kPlatformNt = 2;

// Show commands (ShowWindow).
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwRestore = 9;

}  // namespace plat

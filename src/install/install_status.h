// The install status: why an installation stopped, and the message that tells the user.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Install statuses (each is also the index of its message in string group 7).
constexpr int32_t kStatusDeclined = -1;
constexpr int32_t kStatusInvalidFolder = 5;
constexpr int32_t kStatusFileInUse = 10;
constexpr int32_t kStatusDiskSpace = 11;
constexpr int32_t kStatusOutOfMemory = 12;
constexpr int32_t kStatusCancelled = 15;
constexpr int32_t kStatusCannotOpen = 16;
constexpr int32_t kStatusCannotCreate = 17;
constexpr int32_t kStatusUnreadable = 18;
constexpr int32_t kStatusCannotWrite = 19;
constexpr int32_t kStatusDiskFull = 20;
constexpr int32_t kStatusCrcError = 21;
constexpr int32_t kStatusAccessDenied = 22;
constexpr int32_t kStatusInvalidData = 31;
constexpr int32_t kStatusRequiredFile = 35;
constexpr int32_t kStatusSystemError = 1000;

// Records the status and its subject (the file or folder it names; null: none).
void SetInstallStatus(int32_t status, const char* subject);

// The install status for a data stream that cannot be opened or positioned (a StreamResult),
// with the package path as subject; a cancel is status 15 without one. Returns the status.
int32_t StatusFromStream(int streamResult);
// The install status for an unpack result, with its status subject. Returns the status.
int32_t StatusFromUnpack(int result, const char* readSubject, const char* writeSubject);

// The message for the current status: string (7, status) with %s replaced by the subject;
// 31 with the subject before it and the decompression detail code after it; 1000 as the
// subject and the system's text for the saved error. Empty for status 0.
void FormatInstallStatus(char* destination, size_t capacity);

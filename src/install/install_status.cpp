/*
 * Records why an installation stopped, in g_run.installStatus with its subject text, and builds
 * the message shown for it. The two From functions turn stream and unpack results into statuses
 * and record them.
 */
#include "install/install_status.h"

#include <string.h>

#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/settings.h"
#include "platform/system.h"

void SetInstallStatus(int32_t status, const char* subject) {
  g_run.installStatus = status;
  // A null subject is stored as empty text, so formatting never reads a null.
  CopyText(g_text.statusSubject, subject ? subject : "", sizeof g_text.statusSubject);
}

static void Append(char* destination, size_t capacity, const char* text) {
  size_t n = strlen(destination);
  // Text goes only into the room left after the current end; a full destination takes nothing.
  if (n < capacity) CopyText(destination + n, text, capacity - n);
}

void FormatInstallStatus(char* destination, size_t capacity) {
  if (capacity == 0) return;
  destination[0] = 0;
  int32_t status = g_run.installStatus;
  const char* subject = g_text.statusSubject;
  if (status == 0) return;
  if (status == kStatusInvalidData || status == kStatusSystemError) {
    if (subject[0]) {
      Append(destination, capacity, subject);
      Append(destination, capacity, ": ");
    }
    if (status == kStatusSystemError) {
      char text[501];
      plat::SystemErrorText(g_run.savedSystemError, text, sizeof text);
      Append(destination, capacity, text);
      return;
    }
    Append(destination, capacity, GetString(7, kStatusInvalidData));
    if (g_stream.detailCode != 0) {
      static const char kHex[] = "0123456789ABCDEF";
      char code[] = " (error 0000)";
      // Four upper-case hex digits, most significant first, over the zeros at index 8: code 0x1A2F
      // gives " (error 1A2F)".
      for (int i = 0; i < 4; ++i) code[8 + i] = kHex[(g_stream.detailCode >> (12 - 4 * i)) & 0xF];
      Append(destination, capacity, code);
    }
    return;
  }
  FormatWithText(destination, capacity, GetString(7, status), subject);
}

int32_t StatusFromStream(int streamResult) {
  switch (streamResult) {
    case kStreamOk: return 0;
    case kStreamCancelled: SetInstallStatus(kStatusCancelled, nullptr); return kStatusCancelled;
    // Any result other than ok or cancel is unreadable, with the package path as subject.
    default: SetInstallStatus(kStatusUnreadable, g_text.packagePath); return kStatusUnreadable;
  }
}

int32_t StatusFromUnpack(int result, const char* readSubject, const char* writeSubject) {
  int32_t status;
  switch (result) {
    case kUnpackOk: return 0;
    case kUnpackCancelled: SetInstallStatus(kStatusCancelled, nullptr); return kStatusCancelled;
    case kUnpackNoMemory: status = kStatusOutOfMemory; break;
    case kUnpackReadFailed: status = kStatusUnreadable; break;
    case kUnpackWriteFailed: status = kStatusCannotWrite; break;
    default: status = kStatusInvalidData; break;
  }
  // Only a write failure names the written file; every other failure names the read subject.
  SetInstallStatus(status, status == kStatusCannotWrite ? writeSubject : readSubject);
  return status;
}

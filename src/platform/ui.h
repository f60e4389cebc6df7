// The parts of the windowing system the installer uses outside its own windows.
#pragma once
#include "platform/types.h"

namespace plat {

// MessageBoxA types and answers.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbRetryCancel = 0x5;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdRetry = 4;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// MessageBoxA: the answer, one of the kId* values.
int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

}  // namespace plat

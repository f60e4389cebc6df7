// How the lower floors reach the user: a message or question, the progress of the
// installation with its current file, and the window messages that must keep flowing during
// long work. The wizard provides the port and sets it once at start-up; code below the wizard
// calls these functions and never the wizard itself.
#pragma once
#include <stdint.h>

#include "platform/ui.h"  // the message box types and answers

struct UserPort {
  // A message box with the installer's caption; the button pressed (plat::kIdOk, kIdYes, ...).
  int (*showMessage)(const char* text, uint32_t type);
  // The installation's progress in percent, and the file being installed.
  void (*setProgress)(uint32_t percent);
  void (*setProgressFile)(const char* path);
  // Lets pending window messages through; with wait, first sleeps until one arrives.
  void (*pumpMessages)(bool wait);
  // Enables or disables the wizard's button bar (disabled while a started program is waited
  // for, so that no page action can start meanwhile).
  void (*enableButtonBar)(bool enable);
  // Shows the progress page's texts for the download phase (true) or for the copying (false).
  void (*showInstallPhase)(bool downloading);
  // A question about one item of many, with four buttons labelled labels[0..3]: Yes, Yes to all,
  // No, No to all. The answer is one of EachOrAllAnswer. Null in a port that has no such
  // question: it is then asked with Yes and No.
  int (*askEachOrAll)(const char* text, const char* const labels[4]);
};

enum EachOrAllAnswer { kAnswerYes = 0, kAnswerYesToAll = 1, kAnswerNo = 2, kAnswerNoToAll = 3 };

// Sets the port (null: the silent port, which shows nothing and answers every message with 0:
// nobody answered, which no question takes for Yes and a question asked again and again takes
// for giving up).
void SetUserPort(const UserPort* port);

int ShowMessage(const char* text, uint32_t type);
void SetProgress(uint32_t percent);
void SetProgressFile(const char* path);
void PumpMessages(bool wait);
void EnableButtonBar(bool enable);
void ShowInstallPhase(bool downloading);
int AskEachOrAll(const char* text, const char* const labels[4]);

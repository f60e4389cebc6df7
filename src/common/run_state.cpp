/*
 * Defines the four globals; the reset zero-fills them, then sets the two fields that start
 * non-zero.
 */
#include "common/run_state.h"

#include <string.h>

StartupValues g_startup;
CommandLineOptions g_options;
RunState g_run;
TextBuffers g_text;

void ResetRunState() {
  memset(&g_startup, 0, sizeof g_startup);
  memset(&g_options, 0, sizeof g_options);
  memset(&g_run, 0, sizeof g_run);
  memset(&g_text, 0, sizeof g_text);
  g_run.runAtEnd = true;
  g_run.activeLanguage = -1;
}

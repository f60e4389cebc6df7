// The user port of a quiet installation (/Q): no window and no message box. Every message is
// taken as read and every question takes its default button; each one, with its answer, goes
// to the installation log when there is one. The questions whose quiet answer is not their
// default button (a data error, the disk prompt) are answered where they are asked.
#pragma once
#include <stdint.h>

// The default button of a message box of the given type (MB_DEFBUTTON2 and MB_DEFBUTTON3
// choose the second and third; a default beyond the box's buttons is its first): kIdOk,
// kIdYes, ...
int DefaultAnswer(uint32_t type);

// Makes the quiet port the user port of the run.
void UseQuietPort();

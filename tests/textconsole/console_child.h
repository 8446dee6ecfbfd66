// What a scenario does in the child around its body: the console state of
// a new process, the console started on the terminal, and closed again.
#pragma once

#include <functional>

#include "qelos_i.h"

namespace textconsole {

// Starts the console (25 or 50 rows), runs Body, closes the console with
// the terminal reset when Clear is set; Body's result is the exit code
// (10 + the status when the console cannot start).
int InConsole(bool Tall, const std::function<int()> &Body, bool Clear = true);
// Waits for one key; its code and plain flag are reported as "key <code> <plain>".
QEL_KEY WaitKey();

}  // namespace textconsole

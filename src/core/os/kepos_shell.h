// Shell commands of the OS services. The command text is the caller's:
// callers build it only from fixed text and values they have checked
// against a strict pattern.
#pragma once

#include "kepstatus.h"

const char *_KepGetCurrentShell(void);
[[nodiscard]] KEP_STATUS _KepSilentCommand(const char *Command, KEP_STATUS FailureStatus);
[[nodiscard]] KEP_STATUS _KepScanResponseOfCommand(const char *Command, KEP_STATUS FailureStatus, const char *Format, ...);

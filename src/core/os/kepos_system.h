// The console, the host reboot and the process-wide state of the OS
// services and of the access layer.
#pragma once

#include <cstdint>

#include "kepstatus.h"

[[nodiscard]] KEP_STATUS KepGetConsoleCapabilities(uint32_t *Capabilities);

// Clears the terminal (escape sequence on standard output) and reboots the
// host through the shell. Neither has a caller.
void _KepClearScreen(void);
void _KepRebootSystem(void);

// The OS-layer bring-up zero-fills the state these services keep: the
// cached calibration and processor count, and the timer slots (the process
// timer is stopped).
void _KepClearOsServiceState(void);

// Test support: puts the debug output and OS-service state back to the
// state of a new process (closes open logs, clears masks, caches and timers).
void _KepResetOsServicesStateForTest(void);
// Test support: puts all of the access layer's process-wide state back to
// the state of a new process: the adapter handle table (records still in it
// are freed), the base-driver channel, the OS layer, the OS services, and
// the link-mode, status, DMA-trace and configuration-space registries.
void KepResetLayerStateForTest(void);

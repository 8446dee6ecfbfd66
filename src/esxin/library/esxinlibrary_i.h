// Internal links between the files of the ESXi OS layer's services: the
// debug output's OS sink and the per-file reset routines that
// _KepResetOsServicesStateForTest runs.
#pragma once

#include <cstdint>

// Mask of the OS layer's own log lines (drivers, management calls, shell).
// Mask of the OS layer's mutex failures.
// Mask bit that also writes the start marker into the OS log file.

// Hands one finished line to the OS sink: syslog when the syslog switch is
// on, else /var/log/revazoza.log (opened on first use and kept open).
void _KepWriteToOsSink(const char *Line);
// Appends "--- Enabled Debug Print ---" to the OS log file through the
// shell, unless a debug log file is open.
void _KepWriteOsLogMarker(void);
bool _KepIsDebugSyslogOn(void);

void _KepResetOsSinkStateForTest(void);
void _KepResetDebugPrintStateForTest(void);
void _KepResetDebugUtilitiesStateForTest(void);
void _KepClearTimeCalibration(void);
void _KepClearTimerSlots(void);
void _KepResetEnvironmentQueriesStateForTest(void);

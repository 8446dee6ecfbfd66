// Test support of the update library.
#pragma once

// Puts the update library's process-wide state back to the state of a new
// process: run flags, log (with its progress line), scanner and comment
// marker, markup, archive path, configuration file, device-list cursors,
// the report mode, a backup set left open and the image file bytes nobody
// holds.
// The device and adapter lists themselves are the caller's to free first.
void VudResetLayerStateForTest(void);

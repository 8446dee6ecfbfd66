// Test support of the image helpers.
#pragma once

// Puts the image helpers' process-wide state back to the state of a new
// process: the EEPROM checksum switch and the VPD library.
void WyxResetLayerStateForTest(void);

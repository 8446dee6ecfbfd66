// What the SFP and QSFP identification share: the port-numbered module
// type, the vendor OUI of three ID EEPROM bytes, the support check's
// untested-module handling and the state an unreadable module leaves.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// The port-0 value for port 0, the next value for port 1.
uint32_t TeskSfpTypeForPort(const tesk_hw *hw, uint32_t core0_type);
// Reads three bytes from the offset as an OUI (first byte highest, low
// byte 0); false when a read fails.
bool TeskSfpReadOui(tesk_hw *hw, uint8_t offset, uint32_t *oui);
// A module the support check does not list: accepted with the warning when
// the record allows untested modules, else refused (PHY type unsupported,
// TESK_ERR_SFP_NOT_SUPPORTED) with the SFP+ or the QSFP message.
int32_t TeskSfpUntested(tesk_hw *hw, const char *caller, bool qsfp);
// The device-capabilities word accepts any module.
bool TeskSfpAnyModuleAllowed(tesk_hw *hw);
// Sets module-setup-needed when the type changed and the multispeed flag.
void TeskSfpRecordType(tesk_hw *hw, uint32_t previous_type, bool multispeed);

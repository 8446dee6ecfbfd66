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
// A module whose ID EEPROM could not be read: no module, probed again next
// time; the PHY identifier and type are cleared unless the PHY type is the
// J21 module PHY and keep_module_phy is set. TESK_ERR_SFP_NOT_PRESENT.
int32_t TeskSfpUnreadable(tesk_hw *hw, bool keep_module_phy);
// The first steps of an identification: the port's media must be `media`
// (else no module), the LAN id is set, and byte 0 must read `identifier`
// (else the PHY type says unsupported). TESK_SUCCESS to go on, else the
// identification's result.
int32_t TeskSfpBegin(tesk_hw *hw, uint32_t media, uint8_t identifier, bool keep_module_phy);
// Sets module-setup-needed when the type changed and the multispeed flag.
void TeskSfpRecordType(tesk_hw *hw, uint32_t previous_type, bool multispeed);

// The port tool's 40-gigabit back end: the QSFP+ link mode, one NVM
// feature-configuration field (ID 0xFFF1) whose offered values and their
// names come from the feature metadata in the device's NVM, the base-driver
// minimum version, the recovery check, the firmware version and the
// per-port texts of the device view. Transmit balancing, S-IOV and cage
// power do not exist for this family.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kord_devices.h"

// One offered link mode (the parse allocates the array and the texts and
// keeps them until the process ends).
struct KORD_LINK_MODE {
    uint16_t Value;
    uint16_t DescriptionLength;  // in words
    char *Description;           // 2 x length + 1 bytes
};

// NVM words of the feature structures (16-bit word addresses).
constexpr uint32_t KORD_DORV_WORD_STRUCTURE_VERSION = 0x2Bu;
constexpr uint32_t KORD_DORV_WORD_FEATURE_CONFIGURATION = 0x49u;
constexpr uint32_t KORD_DORV_WORD_METADATA = 0x4Du;
constexpr uint32_t KORD_DORV_WORD_IMMEDIATE_FIELDS = 0x4Eu;
constexpr uint16_t KORD_DORV_STRUCTURE_VERSION_VALID = 0x0FFFu;   // must be above
constexpr uint16_t KORD_DORV_STRUCTURE_VERSION_MINIMUM = 0x3000u;
constexpr uint16_t KORD_DORV_QSFP_FEATURE = 0xFFF1u;
constexpr uint32_t KORD_DORV_SUPER_FEATURE_WORDS = 6u;
constexpr uint32_t KORD_DORV_OPTION_WORDS = 3u;
constexpr uint16_t KORD_DORV_POINTER_NONE = 0xFFFFu;
constexpr uint16_t KORD_DORV_POINTER_IN_SECTORS = 0x8000u;
constexpr uint32_t KORD_DORV_SECTOR_WORDS = 2048u;

// Slots 0 to 9 of the operation table.
KORD_STATUS _KordDorvCheckBaseDriverCapability(KORD_DEVICE *Device);
KORD_STATUS _KordDorvCheckFwRecoveryMode(KORD_DEVICE *Device);
KORD_STATUS _KordDorvGetOptions(KORD_DEVICE *Device);
KORD_STATUS _KordDorvSetPortOption(KORD_DEVICE *Device, const char *Option);
KORD_STATUS _KordDorvPrintPortOptions(KORD_DEVICE *Device);
KORD_STATUS _KordDorvGetFirmwareVersion(KORD_DEVICE *Device);
const char *_KordDorvGetConnectorType(KORD_DEVICE *Device, uint32_t PortIndex);
const char *_KordDorvGetPortSpeed(KORD_DEVICE *Device, uint32_t PortIndex);
const char *_KordDorvGetQuadCount(KORD_DEVICE *Device);
const char *_KordDorvGetLanesPerPfCount(KORD_DEVICE *Device, uint32_t PortIndex);

// The NVM structures.
KEP_STATUS _KordDorvReadNvmWord(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint16_t *Value);
uint32_t _KordDorvNvmPointerToWordOffset(uint16_t Pointer);
bool _KordDorvIsNvmPointerValid(uint32_t Pointer, uint32_t FlashSize);
bool _KordDorvIsNvmOffsetInFlash(uint32_t Offset, uint32_t FlashSize);
KORD_STATUS _KordDorvParseMetadata(KORD_DEVICE *Device);
KORD_STATUS _KordDorvTrimLinkModeNames(KORD_DEVICE *Device);
KORD_STATUS _KordDorvParseFeatureConfiguration(KORD_DEVICE *Device);
KORD_STATUS _KordDorvParseAnvm(KORD_DEVICE *Device);

// The link modes.
const char *_KordDorvGetCurrentLinkModeString(KORD_DEVICE *Device);
KORD_STATUS _KordDorvIsOptionSupported(KORD_DEVICE *Device, const char *Mode);
void _KordDorvDisplaySupportedLinkModes(KORD_DEVICE *Device);
KORD_STATUS _KordDorvSetLinkMode(KORD_DEVICE *Device, const char *Mode);

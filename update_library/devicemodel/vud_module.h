// Module records of the update library: the action block every updatable
// module carries, the action and comment values, the module bits, and the
// module record (the layout of a PHY record) embedded in the device record
// and kept once per distinct PHY in a device's PHY list.
#pragma once

#include <cstdint>

#include "vud_image_handle.h"

// Flash modules the steps write or read: the Shadow RAM inside a combined
// image, and the RO module.
#define VUD_FLASH_MODULE_SHADOW_RAM 0u
#define VUD_FLASH_MODULE_RO 39u

#define VUD_PATH_SIZE 4096u
#define VUD_VERSION_PARTS 5u

// ---- Module action ----------------------------------------------------------

typedef struct {
    uint32_t Action;
    uint32_t ActionComment;
    uint32_t Result;  // a library status; 0 success
} VUD_MODULE_ACTION;

#define VUD_ACTION_NONE 0u
#define VUD_ACTION_SAME_VERSION 1u
#define VUD_ACTION_UPDATE_REQUIRED 2u
#define VUD_ACTION_SKIP 3u
#define VUD_ACTION_IN_PROGRESS 4u
#define VUD_ACTION_DONE 5u
#define VUD_UPDATE_PENDING 6u
#define VUD_UPDATE_PENDING_LIMITED 7u
#define VUD_ACTION_SKIP_REPORTED 8u

// Action and comment in one word: the action in the low 32 bits, the
// comment above.
#define VUD_ACTION_AND_COMMENT(Action, Comment) (((uint64_t)(Comment) << 32) | (uint32_t)(Action))

#define VUD_COMMENT_NO_IMAGE 1u
#define VUD_COMMENT_SAME_IMAGE 2u
#define VUD_COMMENT_OLDER_IMAGE 3u
#define VUD_COMMENT_NOT_REQUESTED 4u
#define VUD_COMMENT_NO_ACCESS 5u
#define VUD_COMMENT_NON_SECURE_MODE 6u
#define VUD_COMMENT_MODULE_FAILED 8u
#define VUD_COMMENT_PENDING_REBOOT 9u
#define VUD_COMMENT_NO_REVERT_IN_RECOVERY 10u
#define VUD_COMMENT_NOT_COMPATIBLE 11u
#define VUD_COMMENT_ROLLBACK_UNSUPPORTED 12u
#define VUD_COMMENT_VALIDATION_FAILED 13u
#define VUD_COMMENT_RECOVERY_MODE 14u
// With action 2: a module to be written to a device in recovery mode (no text).
#define VUD_COMMENT_RECOVERY_WRITE 15u
// The NVM of a device in recovery mode was written (no text).
#define VUD_COMMENT_RECOVERY_WRITTEN 16u
#define VUD_COMMENT_ROLLBACK_BLOCKED 17u
#define VUD_COMMENT_CANNOT_PREPARE 19u
#define VUD_COMMENT_OPTIN_POSSIBLE 20u
#define VUD_COMMENT_LOCKDOWN 21u
#define VUD_COMMENT_PHY_NVM_DEVLINK 22u

// ---- Module bits ----------------------------------------------------------------

#define VUD_MODULE_EEPROM 0x1u
#define VUD_MODULE_NVM 0x2u
#define VUD_MODULE_OROM 0x4u
#define VUD_MODULE_PHY_NVM 0x10u
#define VUD_MODULE_RO 0x20u
#define VUD_MODULE_NETLIST 0x40u
#define VUD_MODULE_MIN_SREV 0x80u
#define VUD_MODULE_VPD 0x100u
#define VUD_MODULE_IDEEPROM 0x200u
#define VUD_MODULE_ACTIVATION 0x400u

// ---- Module record ----------------------------------------------------------------

// The PHY record; the device record embeds five records of this layout for
// its other modules (NVM, PHY NVM summary, ID EEPROM, RO module, VPD).
typedef struct VUD_PHY {
    char ImagePath[VUD_PATH_SIZE];
    uint32_t FileType;
    VUD_IMAGE_HANDLE Image;
    uint8_t DowngradeAllowed;
    uint8_t Skip;
    uint32_t ImageVersion[VUD_VERSION_PARTS];
    uint32_t DeviceVersion[VUD_VERSION_PARTS];
    // Used by the PHY flows only.
    char UtilityImagePath[VUD_PATH_SIZE];
    uint32_t PreUpdateVersion[VUD_VERSION_PARTS];
    uint32_t Result;
    VUD_MODULE_ACTION Action;
} VUD_PHY;

typedef VUD_PHY VUD_MODULE;

// Whether every part of a version is 0 (no version known).
bool _VudIsVersionZero(const uint32_t *Version);
// -1 image older, 0 equal, 1 image newer: part by part, the first
// difference decides.
int _VudCompareVersions(const uint32_t *Image, const uint32_t *Device);

// A netlist version record (28 bytes).
typedef struct {
    uint32_t Words[7];
} VUD_NETLIST_VERSION;

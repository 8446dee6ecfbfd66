// The library-wide run flags, which the front end sets from its options, and
// the base-driver mode switch.
#pragma once

#include <cstdint>

#define VUD_RUN_SKIP_BINARY_COMPARE 0x1u
#define VUD_RUN_KEEP_OROM 0x2u
#define VUD_RUN_BACKUP 0x4u
#define VUD_RUN_RESET_DEFAULTS 0x8u
#define VUD_RUN_SAVE_IMAGE 0x10u
#define VUD_RUN_SKIP_VERIFY 0x20u
#define VUD_RUN_ROLLBACK 0x40u
// Restore a failed device from its backup; the update tool never sets it.
#define VUD_RUN_AUTO_ROLLBACK 0x100u
#define VUD_RUN_ALLOW_UPDATE 0x200u
#define VUD_RUN_SAVE_IMAGE_EXTRA 0x400u
#define VUD_RUN_OEM_FLOW1 0x800u
#define VUD_RUN_OEM_FLOW3 0x1000u
#define VUD_RUN_RECOVERY_DEVICES 0x2000u
#define VUD_RUN_UPDATE_DEVICES 0x4000u
#define VUD_RUN_SKIP_DEVICE_EXCLUDED 0x8000u
#define VUD_RUN_SKIP_ALL_EXCLUDED 0x10000u
#define VUD_RUN_FULL_VERIFY 0x20000u
#define VUD_RUN_OPTIN_MINSREV 0x40000u
#define VUD_RUN_LOCATION 0x80000u
#define VUD_RUN_IF_VENDOR 0x100000u
#define VUD_RUN_IF_DEVLINK 0x200000u

// The file that keeps the NVM as a device held it before its update, written
// when VUD_RUN_SAVE_IMAGE is set.
#define VUD_PREUPDATE_NVM_IMAGE_NAME "preupdate_romsmith_nvm.bin"

void VudSetFlag(uint32_t Mask);
void VudClearFlag(uint32_t Mask);
// True when every bit of the mask is set.
bool VudIsFlagSet(uint32_t Mask);

// The base-driver mode switch (1 at start).
void VudSetBaseDriverModeAllowed(uint8_t Allowed);
uint8_t VudIsBaseDriverModeAllowed(void);

// Test support: run flags clear, base-driver mode allowed.
void _VudResetRunFlagsStateForTest(void);

// Post-update resets: the HICR register sets by MAC type, and the check
// that a configuration entry asks only for resets the adapter can take (the
// reset-flag words are the device model's: vud_reset_flags.h).
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_reset_flags.h"

// The registers of an HICR reset on one MAC type (counter 0: none); each
// family's device rules list those of its MAC types.
typedef struct VUD_HICR_REGISTERS {
    uint64_t MacType;
    uint32_t StatusRegister;
    uint32_t ControlRegister;
    uint32_t CounterRegister;
} VUD_HICR_REGISTERS;

#define VUD_HICR_FIRMWARE_VALID 0x8000u

// The HICR register set of the MAC type in its family's device rules; null
// when it has none.
const VUD_HICR_REGISTERS *_VudGetHicrRegisters(uint64_t MacType);
// 0; 101 for a null argument; 2 when the entry asks for an HICR reset that
// the adapter cannot take.
[[nodiscard]] uint32_t _VudValidateResetType(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry);

// Reset types of the family's reset-support query (_VudIsResetSupported).
#define VUD_RESET_TYPE_PHY 1u
#define VUD_RESET_TYPE_HICR 2u

// The HICR reset's control writes and waits.
#define VUD_HICR_CONTROL_START 0x40u
#define VUD_HICR_CONTROL_GO 0xC0u
#define VUD_HICR_COUNTER_UNKNOWN 0xFFFFFFFFu
#define VUD_HICR_UNKNOWN_COUNTER_WAIT_MS 2000u
#define VUD_HICR_POLLS 500u
#define VUD_HICR_POLL_WAIT_MS 10u

// The PHY reset of an updated port: 0 when none is due or the adapter cannot
// take one (warning), 18 when the reset fails, 8 without an adapter handle,
// 101 without a PHY record.
[[nodiscard]] uint32_t _VudResetPhy(VUD_FUNCTION *Function);
// The HICR reset of the whole device, checked by the firmware-valid bit
// after its wait: 0, 18 when the firmware does not come back valid, 8 for a
// register access failure or no handle, 102 when the adapter cannot take
// one, 101 for a null device.
[[nodiscard]] uint32_t _VudResetHicr(VUD_DEVICE *Device);

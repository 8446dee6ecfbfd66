// 40-gigabit flash access: the flash ownership pair (the firmware's NVM
// semaphore), reads through the firmware's NVM read command, the flash
// window that BAR0 may expose and its byte writes, the flash's place, size
// and identity found at bring-up.
#pragma once

#include <cstdint>

#include "dorv_i.h"
#include "kepflashinfo.h"
#include "kephandle.h"
#include "kepstatus.h"

// Registers.
#define DORV_GLGEN_CSR_BAR_CONTROL 0xBE484u  // PCI BAR control: flash window
#define DORV_BAR_FLASH_EXPOSED 0x8u
#define DORV_BAR_WINDOW_SIZE_SHIFT 6u        // bits 8-6: window size 0x10000 << n
#define DORV_BAR_WINDOW_SIZE_MASK 0x1C0u
#define DORV_BAR_WINDOW_PLACE_SHIFT 4u       // bits 5-4
#define DORV_BAR_WINDOW_PLACE_MASK 0x30u
#define DORV_GLNVM_FLASHID 0xB6104u
#define DORV_FLA_BUSY 0x40000000u
#define DORV_FLA_ACCESS_GRANTED 0x20u
#define DORV_FLA_ACCESS_REQUEST 0x10u
#define DORV_GLNVM_SPI_CONTROL 0xB7020u
#define DORV_SPI_CONTROL_BUSY 0x80000000u

#define DORV_FLASH_WINDOW_UNIT 0x10000u
#define DORV_FLASH_WINDOW_NEAR 0x400000u
#define DORV_FLASH_WINDOW_FAR 0x800000u
// The flash ID reported when the part is sized another way.
#define DORV_FLASH_ID_GENERIC 0xFEFEu

// A register of the adapter (0 when the read fails).
inline uint32_t _KepDorvReadRegisterOrZero(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)_KepDorvReadRegister32(Handle, Offset, &value);
    return value;
}

// ---- Ownership (slots 169, 170) --------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess);
KEP_STATUS _KepDorvReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);

// ---- Reads through the firmware (slots 146, 145, 144) ------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvAqReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvAqReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvAqReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
// (_KepDorvAqDiscoverFlashSize, _KepDorvStoreFlashAddress, _KepDorvMapAndIdFlash,
// _KepDorvGetFlashMode: dorv_services.h.)

// ---- The flash window ------------------------------------------------------------------
// PhysicalAddress optional.
[[nodiscard]] KEP_STATUS _KepDorvGetFlashWindow(KEP_ADAPTER_HANDLE Handle, uint8_t **Window,
                                                uint64_t *PhysicalAddress);
// True while the flash is still busy after TotalMs (0: 500), polled every StepMs (0: 10).
bool _KepDorvWaitForFlashIdle(KEP_ADAPTER_HANDLE Handle, uint32_t TotalMs, uint32_t StepMs);
[[nodiscard]] KEP_STATUS _KepDorvMemReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvMemReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvMemReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvMemWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvMemWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvMemWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

// ---- Size and identity (slots 122, 123, 125) -----------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepDorvGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *Id);
[[nodiscard]] KEP_STATUS _KepDorvGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *Info);

// Internal helpers shared by the image helpers' NVM word routines.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

inline bool _WyxInRange(uint64_t Value, uint64_t First, uint64_t Last) { return Value >= First && Value <= Last; }

// The facts every layout decision starts from.
typedef struct {
    uint64_t MacType;
    uint32_t Family;
} WYX_ADAPTER_KIND;
WYX_ADAPTER_KIND _WyxGetAdapterKind(KEP_ADAPTER_HANDLE Handle);

// One word through WyxReadWord (or WyxWriteWord): an index outside the buffer
// or EEPROM keeps "EEPROM word out of bounds", any other failure becomes
// "EEPROM read failed" ("EEPROM write failed").
[[nodiscard]] KEP_STATUS _WyxReadRequiredWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value, const uint16_t *Buffer,
                                uint32_t Count);
[[nodiscard]] KEP_STATUS _WyxWriteRequiredWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t Value, uint16_t *Buffer,
                                 uint32_t Count);

// After device word writes: the checksum update, always or while the switch
// is on (never for a buffer); a failed update is "EEPROM write failed".
[[nodiscard]] KEP_STATUS _WyxFinishDeviceWrite(KEP_ADAPTER_HANDLE Handle, const uint16_t *Buffer, bool Always);

// The flash-in-use rule on the words of the device or of a buffer.
bool _WyxIsFlashInUse(KEP_ADAPTER_HANDLE Handle, const WYX_ADAPTER_KIND *Kind, const uint16_t *Buffer,
                      uint32_t Count);

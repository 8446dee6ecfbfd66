// The 40-gigabit Shadow RAM as the access layer's EEPROM: its size, word and
// buffer reads and writes (writes through the firmware's NVM update command
// with completion events, or the Shadow RAM control registers in blank
// mode), the software checksum in word 0x3F and the ETrack ID.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_SR_WRITE_PIECE_WORDS 2048u
#define DORV_SR_REGISTER_ADDRESS_LAST 0x7FFFu
#define DORV_SR_CONTROL_WRITE 0x20000000u
#define DORV_SR_CONTROL_ADDRESS_MASK 0x1FFFC000u

[[nodiscard]] KEP_STATUS _KepDorvGetShadowRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepDorvReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                       uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepDorvWriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                        uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepDorvSrRegWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                             uint32_t Count, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepDorvUpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvCalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
KEP_STATUS _KepDorvReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id);
[[nodiscard]] KEP_STATUS _KepDorvWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t Id);

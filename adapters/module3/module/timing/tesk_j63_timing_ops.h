// The J63 module's clock generation unit and satellite-timing receiver
// operations (the operation table's J63 rows). Pointer arguments follow
// the slots' types.
#pragma once

#include <cstdint>

#include "kepfirmwarerecords.h"
#include "kephandle.h"
#include "kepstatus.h"

// Detail lines of these operations.

// The UBX frame: two sync characters, class, ID, 16-bit length, payload
// and the two checksum bytes.
#define TESK_UBX_SYNC_1 0xB5u
#define TESK_UBX_SYNC_2 0x62u
#define TESK_UBX_HEADER_BYTES 6u
#define TESK_UBX_CHECKSUM_BYTES 2u
#define TESK_UBX_CLASS_CFG 0x06u
#define TESK_UBX_CLASS_MON 0x0Au
#define TESK_UBX_CLASS_ACK 0x05u
#define TESK_UBX_ID_ACK 0x01u
#define TESK_UBX_ID_MON_VER 0x04u
#define TESK_UBX_ID_MON_RF 0x38u
#define TESK_UBX_ID_CFG_VALSET 0x8Au
// The smallest buffer GpsGetInfo takes.
#define TESK_GPS_INFO_MIN_BYTES 48u

[[nodiscard]] KEP_STATUS _KepJ63IsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepJ63GetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Pin, void *Enabled);
[[nodiscard]] KEP_STATUS _KepJ63SetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Pin, uint8_t Enable);
[[nodiscard]] KEP_STATUS _KepJ63GetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities);
[[nodiscard]] KEP_STATUS _KepJ63GetCguInfo(KEP_ADAPTER_HANDLE Handle, void *CguInfo);
[[nodiscard]] KEP_STATUS _KepJ63GetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig);
[[nodiscard]] KEP_STATUS _KepJ63SetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig);
[[nodiscard]] KEP_STATUS _KepJ63GetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig);
[[nodiscard]] KEP_STATUS _KepJ63SetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig);
[[nodiscard]] KEP_STATUS _KepJ63SetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig,
                                                     uint8_t Flags);
[[nodiscard]] KEP_STATUS _KepJ63GetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                                        uint8_t *Priority);
[[nodiscard]] KEP_STATUS _KepJ63SetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                                        uint8_t Priority);
[[nodiscard]] KEP_STATUS _KepJ63GetCguInputName(KEP_ADAPTER_HANDLE Handle, uint8_t Input, uint8_t Size, char *Name);
[[nodiscard]] KEP_STATUS _KepJ63GetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *DpllStatus);

[[nodiscard]] KEP_STATUS _KepJ63IsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *Present);
// Buffer, size (u32 in: capacity, out: bytes delivered).
[[nodiscard]] KEP_STATUS _KepJ63GpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size);
[[nodiscard]] KEP_STATUS _KepJ63GpsReadData(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length);
// Block, KEP_GPS_RF_BLOCK_STATE out, block count (u8, may be null).
[[nodiscard]] KEP_STATUS _KepJ63GpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Block, void *State,
                                                   void *BlockCount);
[[nodiscard]] KEP_STATUS _KepJ63GpsSendConfig(KEP_ADAPTER_HANDLE Handle, uint8_t MessageId, void *Payload,
                                              uint16_t Length);
// A whole UBX message out to the receiver, in slices of at most one
// register byte and four data bytes; with WaitForAck the receiver's
// acknowledge is read and checked.
[[nodiscard]] KEP_STATUS _KepJ63GpsWriteData(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                             bool WaitForAck);
// The UBX 8-bit Fletcher checksum over class, ID, length and payload of a
// message of Size bytes (checksum bytes included).
[[nodiscard]] KEP_STATUS _KepJ63CalcUbxMessageChecksum(const uint8_t *Message, uint16_t Size, uint8_t *CrcA,
                                                       uint8_t *CrcB);

// The 100-gigabit module's clock generation unit and GPS operations: SMA
// pin configuration, PHY recovered-clock outputs, the CGU's abilities,
// information, input and output configuration, reference priorities and
// DPLL status, and the GNSS receiver on the I2C bus speaking UBX. Each
// operation runs under the tools queue.
#pragma once

#include <cstdint>

#include "kepfirmwarerecords.h"
#include "kepos_debug.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

// The SMA configuration record: SMA1 state 0-3, SMA2 state 0-4 (255 when
// the read pins match no state).
typedef struct {
    uint32_t Sma1;
    uint32_t Sma2;
} SIVO_SMA_CONFIG;

// The UBX frame: two sync characters, class, ID, 16-bit length, payload and
// the two checksum bytes.
constexpr uint8_t SIVO_UBX_SYNC_1 = 0xB5;
constexpr uint8_t SIVO_UBX_SYNC_2 = 0x62;
constexpr uint32_t SIVO_UBX_HEADER_BYTES = 6;
constexpr uint32_t SIVO_UBX_CHECKSUM_BYTES = 2;
constexpr uint8_t SIVO_UBX_CLASS_CFG = 0x06;
constexpr uint8_t SIVO_UBX_CLASS_MON = 0x0A;
constexpr uint8_t SIVO_UBX_ID_ACK = 0x01;
constexpr uint8_t SIVO_UBX_ID_MON_VER = 0x04;
constexpr uint8_t SIVO_UBX_ID_MON_RF = 0x38;
constexpr uint8_t SIVO_UBX_ID_CFG_VALSET = 0x8A;
// The smallest buffer GpsGetInfo takes.
constexpr uint32_t SIVO_GPS_INFO_MIN_BYTES = 48;

[[nodiscard]] KEP_STATUS _KepSivoGetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *SmaConfig);
[[nodiscard]] KEP_STATUS _KepSivoSetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *SmaConfig);
[[nodiscard]] KEP_STATUS _KepSivoGetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Enabled);
[[nodiscard]] KEP_STATUS _KepSivoSetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, uint8_t Enable);
[[nodiscard]] KEP_STATUS _KepSivoGetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities);
[[nodiscard]] KEP_STATUS _KepSivoGetCguInfo(KEP_ADAPTER_HANDLE Handle, void *CguInfo);
[[nodiscard]] KEP_STATUS _KepSivoGetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig);
[[nodiscard]] KEP_STATUS _KepSivoSetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig);
[[nodiscard]] KEP_STATUS _KepSivoGetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig);
[[nodiscard]] KEP_STATUS _KepSivoSetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig);
[[nodiscard]] KEP_STATUS _KepSivoSetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig,
                                                      uint8_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoGetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                                         uint8_t *Priority);
[[nodiscard]] KEP_STATUS _KepSivoSetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                                         uint8_t Priority);
[[nodiscard]] KEP_STATUS _KepSivoGetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *DpllStatus);

[[nodiscard]] KEP_STATUS _KepSivoIsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *IsGpsPresent);
[[nodiscard]] KEP_STATUS _KepSivoGpsReadData(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataSize);
// A message out to the receiver in I2C commands of one leading byte and up
// to four data bytes; with WaitForAck the receiver's acknowledgement is read.
[[nodiscard]] KEP_STATUS _KepSivoGpsWriteData(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t DataSize,
                                              bool WaitForAck);
// The UBX checksum over bytes 2 .. Size - 3 of a whole message of Size bytes.
[[nodiscard]] KEP_STATUS _KepSivoCalcUbxMessageChecksum(const uint8_t *UbxMessage, uint32_t UbxMessageSize,
                                                        uint8_t *CrcA, uint8_t *CrcB);
// Buffer, size (u32 in: capacity, out: bytes delivered).
[[nodiscard]] KEP_STATUS _KepSivoGpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *GpsInfo, void *GpsInfoSize);
// Block, KEP_GPS_RF_BLOCK_STATE out, block count (u8, may be null).
[[nodiscard]] KEP_STATUS _KepSivoGpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Block, void *BlockState,
                                                    void *BlockCount);
[[nodiscard]] KEP_STATUS _KepSivoGpsSendConfig(KEP_ADAPTER_HANDLE Handle, uint8_t MessageId, void *Payload,
                                               uint16_t PayloadLength);

// The entry line of an operation; false (after it) when the handle has no
// family record.
inline bool _KepSivoCguEnter(KEP_ADAPTER_HANDLE Handle, const char *Name)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", Name);
    return _KepSivoGetHw(Handle) != nullptr;
}

// Runs Work(hw) (returning a KEP_STATUS) under the tools queue, logging its
// release.
template <typename Step>
[[nodiscard]] KEP_STATUS _KepSivoCguOperation(KEP_ADAPTER_HANDLE Handle, Step Work)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    status = Work(hw);
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    return status;
}

// The common frame of an operation on a caller's record: the entry line,
// the record (named Field in the log) checked, then Work(hw) under the
// tools queue.
template <typename Step>
[[nodiscard]] KEP_STATUS _KepSivoCguRecordOperation(KEP_ADAPTER_HANDLE Handle, const char *Name, const void *Record,
                                                    const char *Field, Step Work)
{
    if (!_KepSivoCguEnter(Handle, Name)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Record == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: %s is NULL\n", Field);
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoCguOperation(Handle, Work);
}

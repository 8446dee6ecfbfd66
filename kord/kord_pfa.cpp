// Search, read and rewrite of the TLVs in a device's PFA area, the NVM
// pointer check and the firmware capability test.
#include "kepadminq.h"
#include "kord_hw_i.h"
#include "kord_log.h"
#include "kord_pfa.h"

namespace {

constexpr uint16_t KORD_TLV_HEADER_WORDS = 2u;

// A shadow-RAM word read with its failure logged.
KORD_STATUS ReadWord(KORD_DEVICE *Device, uint32_t Address, uint16_t *Value)
{
    KORD_STATUS status = _KordReadShadowram16(Device, Address, Value);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordReadShadowram16 status", status);
    }
    return status;
}

}  // namespace

KORD_STATUS _KordGetTlvOffset(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, uint16_t *TlvAddress)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || TlvAddress == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    uint16_t areaLength = 0;
    KORD_STATUS status = ReadWord(Device, PfaAddress, &areaLength);
    if (status != KORD_SUCCESS) {
        return status;
    }
    const uint16_t end = static_cast<uint16_t>(PfaAddress + areaLength - 1u);
    uint32_t at = PfaAddress + 1u;
    while (at < end) {
        uint16_t type = 0;
        status = ReadWord(Device, at, &type);
        if (status != KORD_SUCCESS) {
            return status;
        }
        if (type == Type) {
            *TlvAddress = static_cast<uint16_t>(at);
            return KORD_SUCCESS;
        }
        uint16_t length = 0;
        status = ReadWord(Device, at + 1u, &length);
        if (status != KORD_SUCCESS) {
            return status;
        }
        at += length + KORD_TLV_HEADER_WORDS;
    }
    return KORD_TLV_NOT_FOUND;
}

KORD_STATUS _KordReadTlv(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, uint16_t *Data, uint16_t *Length)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || Length == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    uint16_t tlv = 0;
    KORD_STATUS status = _KordGetTlvOffset(Device, PfaAddress, Type, &tlv);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordGetTlvOffset status", status);
        return status;
    }
    if (Data != nullptr) {
        status = _KordReadShadowramBuffer16(Device, tlv + KORD_TLV_HEADER_WORDS, Data, *Length);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("_KordReadEepromBuff16 status", status);
            return status;
        }
    }
    return ReadWord(Device, tlv + 1u, Length);
}

KORD_STATUS _KordModifyTlv(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, const uint16_t *Data,
                           uint16_t Count)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || Data == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    uint16_t tlv = 0;
    KORD_STATUS status = _KordGetTlvOffset(Device, PfaAddress, Type, &tlv);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordGetTlvOffset status", status);
        return status;
    }
    uint16_t length = 0;
    status = ReadWord(Device, tlv + 1u, &length);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (length < Count) {
        KORD_LOG_NOTE("TLV 0x%X holds %u words, %u do not fit.\n", Type, length, Count);
        return KORD_TLV_TOO_SHORT;
    }
    status = _KordWriteShadowramBuffer16(Device, tlv + KORD_TLV_HEADER_WORDS, Data, Count);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordWriteShadowramBuffer16 status", status);
        return status;
    }
    status = _KordWriteShadowram16(Device, tlv + 1u, Count);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordWriteShadowram16 status", status);
    }
    return status;
}

KORD_STATUS _KordValidateNvmPointer(uint32_t *Pointer)
{
    if (Pointer == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const uint32_t word = *Pointer;
    const uint32_t pointer = word & KORD_NVM_POINTER_MASK;
    if (pointer == 0 || pointer == KORD_NVM_POINTER_MASK) {
        *Pointer = pointer;
        KORD_LOG_FAILURE("Invalid pointer", pointer);
        return KORD_INVALID_NVM_POINTER;
    }
    *Pointer = (word & KORD_NVM_POINTER_IN_SECTORS) != 0 ? pointer * KORD_NVM_SECTOR_WORDS : pointer;
    return KORD_SUCCESS;
}

bool _KordIsCapabilitySet(KORD_DEVICE *Device, uint32_t Capability)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Capability != KORD_CAPABILITY_TX_SCHED_TOPOLOGY) {
        return false;
    }
    bool enabled = false;
    KEP_STATUS kep = KepIsTxTopoSchedEnabled(handle, &enabled);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepIsTxTopoSchedEnabled status", kep);
        return false;
    }
    return enabled;
}

// Transmit balancing of 100-gigabit devices: bit 4 of the first data word
// of a PFA TLV, offered only when the firmware reports the transmit
// scheduler topology capability. A change takes effect at the next reboot.
#include "kepos_memory.h"
#include "kord_log.h"
#include "kord_pfa.h"
#include "kord_sivo_device.h"
#include "kord_sivo_features.h"
#include "kord_sivo_nvm.h"

namespace {

KORD_STATUS CheckCapability(KORD_DEVICE *Device)
{
    if (!_KordIsCapabilitySet(Device, KORD_CAPABILITY_TX_SCHED_TOPOLOGY)) {
        KORD_LOG_NOTE("SIVO_AQC_CAPS_TX_SCHED_TOPO_COMP_MODE not supported.\n");
        return KORD_FEATURE_NOT_SUPPORTED;
    }
    return KORD_SUCCESS;
}

// A missing TLV means the device has no such setting; another failure
// leaves the mode unknown.
KORD_STATUS TlvFailure(KORD_DEVICE *Device, KORD_STATUS Status)
{
    if (Status == KORD_TLV_NOT_FOUND) {
        return KORD_FEATURE_NOT_SUPPORTED;
    }
    Device->TxBalancingMode = KORD_MODE_UNKNOWN;
    return Status;
}

}  // namespace

KORD_STATUS _KordSivoModifyTxbalancingTlv(KORD_DEVICE *Device, uint16_t Value)
{
    KORD_TRACE_ENTRY();
    uint16_t pfa = 0;
    KORD_STATUS status = _KordGetPfaOffset(Device, &pfa);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    status = _KordReadTlv(Device, pfa, KORD_SIVO_TLV_TX_BALANCING, nullptr, &length);
    if (status != KORD_SUCCESS) {
        return TlvFailure(Device, status);
    }
    // The TLV keeps its length and its other words: all of them are read and
    // written back with the first one changed.
    const uint16_t count = length == 0 ? 1u : length;
    uint16_t *words = static_cast<uint16_t *>(KEP_ALLOCATE(count * sizeof(uint16_t)));
    if (words == nullptr) {
        KORD_LOG_NOTE("KepAllocateMemory status\n");
        return KORD_OUT_OF_MEMORY;
    }
    for (uint16_t i = 0; i < count; i++) {
        words[i] = 0;
    }
    if (length != 0) {
        status = _KordReadTlv(Device, pfa, KORD_SIVO_TLV_TX_BALANCING, words, &length);
    }
    if (status == KORD_SUCCESS) {
        words[0] = Value;
        status = _KordModifyTlv(Device, pfa, KORD_SIVO_TLV_TX_BALANCING, words, count);
    }
    KEP_FREE(words);
    return status == KORD_SUCCESS ? KORD_SUCCESS : TlvFailure(Device, status);
}

KORD_STATUS _KordSivoGetTxbalancing(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS status = CheckCapability(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint16_t pfa = 0;
    status = _KordGetPfaOffset(Device, &pfa);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint16_t word = 0;
    uint16_t length = 1;
    status = _KordReadTlv(Device, pfa, KORD_SIVO_TLV_TX_BALANCING, &word, &length);
    if (status != KORD_SUCCESS) {
        Device->TxBalancingMode = KORD_MODE_UNKNOWN;
        return status == KORD_TLV_NOT_FOUND ? KORD_FEATURE_NOT_SUPPORTED : status;
    }
    Device->TxBalancingMode = (word & KORD_SIVO_TX_BALANCING_ENABLED) != 0 ? KORD_MODE_ENABLED : KORD_MODE_DISABLED;
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoValidateTxbalancingRequest(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = CheckCapability(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = _KordSivoGetTxbalancing(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoGetTxbalancing status", status);
        return status;
    }
    return Device->TxBalancingMode == Mode ? KORD_SETTING_ALREADY_SET : KORD_SUCCESS;
}

KORD_STATUS _KordSivoSwitchTxbalancingInDevice(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    if (Mode != KORD_MODE_ENABLED && Mode != KORD_MODE_DISABLED) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS status =
        _KordSivoModifyTxbalancingTlv(Device, Mode == KORD_MODE_ENABLED ? KORD_SIVO_TX_BALANCING_ENABLED : 0u);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoModifyTxbalancingTlv status", status);
        return status;
    }
    Device->TxBalancingMode = Mode;
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoSetTxbalancing(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    return _KordSivoChangeSetting(Device, Mode, _KordSivoValidateTxbalancingRequest, _KordSivoSwitchTxbalancingInDevice);
}

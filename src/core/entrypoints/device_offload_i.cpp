// Offload-mode, DCE, tunnel, receive-address and Qorvix pool entry points,
// and the offload words kept in the adapter record.
#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

KEP_ADAPTER_API_STATE *StateOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? nullptr : &record->ApiState;
}
} // namespace

KEP_STATUS KepAddUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint16_t UdpPort, uint8_t TunnelType, uint8_t *EntryIndex)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepAddUdpTunnel function\n");
    return _KepForwardChecked<KEP_SLOT_OF(AddUdpTunnel)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, true, Handle, UdpPort,
                                                         TunnelType, EntryIndex);
}

KEP_STATUS KepDelUdpTunnel(KEP_ADAPTER_HANDLE Handle, uint8_t EntryIndex)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepDelUdpTunnel function\n");
    return _KepForwardChecked<KEP_SLOT_OF(DelUdpTunnel)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, true, Handle, EntryIndex);
}

KEP_STATUS KepSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress, uint32_t Entry)
{
    return _KepForwardChecked<KEP_SLOT_OF(SetReceiveAddress)>(kRefused, MacAddress != nullptr, Handle, MacAddress,
                                                              Entry);
}

KEP_STATUS KepGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *MacAddress, uint32_t *Pool,
                                bool *Valid)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetReceiveAddress)>(kRefused, MacAddress != nullptr, Handle, Entry,
                                                              MacAddress, Pool, Valid);
}

KEP_STATUS KepSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_ADAPTER_API_STATE *state = StateOf(Handle);
    if (state == nullptr) {
        return kRefused;
    }
    if ((Mode == 0 && state->SupportedOffloads == 0) || Mode == state->OffloadMode) {
        return KEP_SUCCESS;
    }
    if ((Mode & ~state->SupportedOffloads) != 0) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(SetOffloadMode)>(Handle, Mode);
    state->OffloadMode = status == KEP_SUCCESS ? Mode : 0;
    return status;
}

KEP_STATUS KepEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t *ClassCount)
{
    KEP_STATUS status =
        _KepForwardChecked<KEP_SLOT_OF(EnableDceMode)>(kRefused, ClassCount != nullptr, Handle, On, ClassCount);
    if (status == KEP_SUCCESS) {
        (void)KepSetOffloadMode(Handle, On ? KEP_OFFLOAD_DCE_MODE : 0);
    }
    return status;
}

KEP_STATUS KepGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *PoolCount, uint32_t *QueueStride, bool *Flag)
{
    if (PoolCount != nullptr) {
        *PoolCount = 1;
    }
    if (QueueStride != nullptr) {
        *QueueStride = 1;
    }
    if (Flag != nullptr) {
        *Flag = true;
    }
    return _KepCallSlotChecked<KEP_SLOT_OF(GetQorvixPoolInfo), KEP_STATUS>(KEP_SUCCESS, true, kRefused, KEP_SUCCESS,
                                                                           Handle, PoolCount, QueueStride, Flag);
}

uint32_t KepGetOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_API_STATE *state = StateOf(Handle);
    return state == nullptr ? 0 : state->SupportedOffloads;
}

uint32_t KepGetOffloadMode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_API_STATE *state = StateOf(Handle);
    return state == nullptr ? 0 : state->OffloadMode;
}

bool KepIsOffloadSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Bits)
{
    KEP_ADAPTER_API_STATE *state = StateOf(Handle);
    return state != nullptr && (state->SupportedOffloads & Bits) == Bits;
}

bool KepIsOffloadModeEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Bits)
{
    KEP_ADAPTER_API_STATE *state = StateOf(Handle);
    return state != nullptr && (state->OffloadMode & Bits) == Bits;
}

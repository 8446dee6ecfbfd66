// Link, LED, port, link-mode and FEC entry points: the link reset with its
// post-reset wait, the generic LED blink, the port-number default and the
// link-mode entry points on top of the link-mode name registry.
#include <cstring>

#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kDebugResetLink = KEP_DEBUG_LINK_RESET | KEP_DEBUG_ENTRY;
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// The generic blink: toggles the LED (off first) every period until the
// time asked for has passed, then leaves it off.
KEP_STATUS BlinkByToggling(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMilliseconds)
{
    if (Seconds == 0 || PeriodMilliseconds == 0) {
        KepSetAdapterLed(Handle, false);
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t limit = Seconds * 1000;
    uint64_t elapsed = 0;  // wide, so that adding a period can never wrap past the limit
    for (uint32_t toggle = 0; elapsed < limit; toggle++) {
        elapsed += PeriodMilliseconds;
        KepSetAdapterLed(Handle, (toggle & 1) != 0);
        KepDelayMilliseconds(PeriodMilliseconds);
    }
    KepSetAdapterLed(Handle, false);
    return KEP_SUCCESS;
}

bool ListHoldsCode(const uint32_t *Codes, uint32_t Count, uint32_t Code)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (Codes[i] == Code) {
            return true;
        }
    }
    return false;
}
} // namespace

KEP_STATUS KepResetLink(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    KepDebugPrint(kDebugResetLink, "Entering KepResetLink\n");
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ResetLink)>(Handle, First, Second);
    if (record->PostResetWait != 0) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Delaying %u milliseconds requested by KepSetResetDelay\n",
                      record->PostResetWait);
        KepDelayMilliseconds(record->PostResetWait);
    }
    return status;
}

KEP_STATUS KepGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetLinkState)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, State != nullptr, Handle,
                                                         State);
}

KEP_STATUS KepGetLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetLinkSettings)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Settings != nullptr,
                                                            Handle, static_cast<void *>(Settings));
}

KEP_STATUS KepGetQueueParameter(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetQueueParameter)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr,
                                                              Handle, Value);
}

KEP_STATUS KepGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(GetLinkCapabilities), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Capabilities != nullptr, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Capabilities);
}

KEP_STATUS KepGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(GetFecCapabilities), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Capabilities != nullptr, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Capabilities);
}

KEP_STATUS KepGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Mode)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(GetFecMode), KEP_STATUS>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Mode != nullptr,
                                                                    KEP_STATUS_ADAPTER_HANDLE_INVALID,
                                                                    KEP_STATUS_NOT_IMPLEMENTED, Handle, Mode);
}

uint32_t KepGetPortNumber(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return 0;
    }
    auto function = record->FunctionTable.GetPortNumber;
    return function != nullptr ? function(Handle) : KepLocationFunction(&record->DeviceLocation);
}

KEP_STATUS KepBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMilliseconds)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return kRefused;
    }
    auto function = _KepSlotFunction<KEP_SLOT_OF(BlinkAdapterLed)>(Handle);
    if (function != nullptr) {
        KEP_STATUS status = function(Handle, Seconds, PeriodMilliseconds);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status;
        }
    }
    return BlinkByToggling(Handle, Seconds, PeriodMilliseconds);
}

uint32_t KepGetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    KepRegisterLinkModeName(KEP_LINK_MODE_UNKNOWN, "Unknown");
    if (!KepIsAdapterHandleValid(Handle)) {
        return 0;
    }
    auto function = _KepSlotFunction<KEP_SLOT_OF(GetLinkMode)>(Handle);
    if (function != nullptr) {
        uint32_t code = function(Handle);
        if (code != 0) {
            return code;
        }
    }
    switch (KepGetMediaType(Handle)) {
    case KEP_MEDIA_COPPER:
        return static_cast<uint32_t>(KepRegisterLinkModeName(KEP_LINK_MODE_COPPER, "Copper"));
    case KEP_MEDIA_FIBER:
        return static_cast<uint32_t>(KepRegisterLinkModeName(KEP_LINK_MODE_FIBER, "Fiber"));
    case KEP_MEDIA_SERDES:
        return static_cast<uint32_t>(KepRegisterLinkModeName(KEP_LINK_MODE_SERDES, "SerDes"));
    default:
        return KEP_LINK_MODE_UNKNOWN;
    }
}

KEP_STATUS KepGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t capacity = *Count;
    *Count = 0;
    uint32_t list[KEP_LINK_MODE_REGISTRY_SIZE] = {};
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(GetSupportedLinkModes)>(Handle, list, Count);
    if (*Count != capacity || Codes == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint32_t copied = capacity < KEP_LINK_MODE_REGISTRY_SIZE ? capacity : KEP_LINK_MODE_REGISTRY_SIZE;
    std::memcpy(Codes, list, copied * sizeof(uint32_t));
    return status;
}

KEP_STATUS KepSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Code == KepGetLinkMode(Handle)) {
        return KEP_SUCCESS;
    }
    uint32_t count = 0;
    // A failure leaves the count 0.
    (void)KepGetSupportedLinkModes(Handle, nullptr, &count);
    uint32_t *codes = static_cast<uint32_t *>(KEP_ALLOCATE(static_cast<size_t>(count) * sizeof(uint32_t)));
    if (codes == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = KepGetSupportedLinkModes(Handle, codes, &count);
    if (status == KEP_SUCCESS) {
        // A code the family does not list is ignored.
        status = ListHoldsCode(codes, count, Code) ? _KepCallStatusSlot<KEP_SLOT_OF(SetLinkMode)>(Handle, Code)
                                                   : KEP_SUCCESS;
    }
    KEP_FREE(codes);
    return status;
}

// Entry points that read or keep what the adapter record holds: identity,
// connection mode, event callbacks, post-reset wait, the
// transmit-buffer pool and the small configuration records.
#include <cstring>

#include "device_entry_i.h"
#include "kepoffload.h"
#include "keposspec.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;
// Size of one entry of the transmit-buffer pool.
constexpr uint32_t kTransmitPoolEntrySize = 24;

// Copies a whole record in or out of the adapter: 1 for an invalid handle
// or a null caller record.
KEP_STATUS CopyRecord(void *Destination, const void *Source, size_t Size)
{
    if (Destination == nullptr || Source == nullptr) {
        return kRefused;
    }
    std::memcpy(Destination, Source, Size);
    return KEP_SUCCESS;
}

template <typename Member>
KEP_STATUS StoreRecord(KEP_ADAPTER_HANDLE Handle, Member KEP_ADAPTER_API_STATE::*Field, const void *Source)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? kRefused : CopyRecord(&(record->ApiState.*Field), Source, sizeof(Member));
}

template <typename Member>
KEP_STATUS LoadRecord(KEP_ADAPTER_HANDLE Handle, Member KEP_ADAPTER_API_STATE::*Field, void *Destination)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? kRefused : CopyRecord(Destination, &(record->ApiState.*Field), sizeof(Member));
}

bool IsConnectionModeValue(uint32_t Mode) { return Mode == 0 || Mode == 1 || Mode == 3; }
} // namespace

// ---- Identity -----------------------------------------------------------------

uint64_t KepGetMacType(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? 0 : record->MacType;
}

uint8_t KepGetAdapterVariantFlag(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? 0 : record->ApiState.VariantFlag;
}

KEP_STATUS KepGetAdapterVendorInformation(KEP_ADAPTER_HANDLE Handle, KEP_VENDOR_INFORMATION *Information)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Information == nullptr) {
        return kRefused;
    }
    Information->VendorId = record->VendorId;
    Information->DeviceId = record->DeviceId;
    Information->SubsystemVendorId = record->SubsystemVendorId;
    Information->SubsystemId = record->SubsystemId;
    Information->RevisionId = record->RevisionId;
    return KEP_SUCCESS;
}

KEP_STATUS KepGetAdapterLocation(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CopyRecord(Location, &record->DeviceLocation, sizeof(*Location));
}

KEP_STATUS KepGetAdapterInitFlags(KEP_ADAPTER_HANDLE Handle, uint32_t *InitFlags)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || InitFlags == nullptr) {
        return kRefused;
    }
    *InitFlags = record->InitFlags;
    return KEP_SUCCESS;
}

void *KepGetAdapterInterface(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? nullptr : record->AdapterInterface;
}

KEP_STATUS KepGetAdapterConnectionMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode, const char *File, int Line)
{
    KEP_ADAPTER_STRUCTURE *record = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    if (!KepIsAdapterStructureValid(record, File, Line)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mode == nullptr) {
        return kRefused;
    }
    *Mode = record->DriverlessConnection;
    return KEP_SUCCESS;
}

KEP_STATUS KepSetAdapterConnectionMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, const char *File, int Line)
{
    KEP_ADAPTER_STRUCTURE *record = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    if (!KepIsAdapterStructureValid(record, File, Line)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsConnectionModeValue(Mode)) {
        return kRefused;
    }
    record->DriverlessConnection = Mode;
    return KEP_SUCCESS;
}

void KepSetAdapterOptionByte(KEP_ADAPTER_HANDLE Handle, uint8_t Value)
{
    // Callers hand a record they hold; the handle is not looked up.
    if (Handle != nullptr) {
        _KepGetAdapterStructure(Handle)->ApiState.OptionByte = Value;
    }
}

// ---- Events, user context and waits ---------------------------------------------

KEP_STATUS KepSetResetDelay(KEP_ADAPTER_HANDLE Handle, uint32_t Milliseconds)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return kRefused;
    }
    record->PostResetWait = Milliseconds;
    return KEP_SUCCESS;
}

KEP_STATUS KepSetRuntimeD3State(KEP_ADAPTER_HANDLE Handle, uint32_t State)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepOsSpecSetRuntimeD3State(record, State);
}

KEP_STATUS KepRegisterEventCallback(KEP_ADAPTER_HANDLE Handle, KEP_EVENT_CALLBACK Function, uint32_t Event,
                                    void *Context)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Function == nullptr || Event > KEP_EVENT_LAST) {
        return kRefused;
    }
    if (Event == KEP_EVENT_RESET) {
        record->ResetCallback = Function;
        record->ResetContext = Context;
    } else {
        record->ApiState.EventCallbacks[Event - 1] = KEP_EVENT_CALLBACK_ENTRY{Function, Context};
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepUnregisterEventCallback(KEP_ADAPTER_HANDLE Handle, uint32_t Event)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Event > KEP_EVENT_LAST) {
        return kRefused;
    }
    if (Event == KEP_EVENT_RESET) {
        record->ResetCallback = nullptr;
        record->ResetContext = nullptr;
    } else {
        record->ApiState.EventCallbacks[Event - 1] = KEP_EVENT_CALLBACK_ENTRY{};
    }
    return KEP_SUCCESS;
}

const KEP_EVENT_CALLBACK_ENTRY *_KepGetEventCallback(KEP_ADAPTER_HANDLE Handle, uint32_t Event)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Event == KEP_EVENT_RESET || Event > KEP_EVENT_LAST) {
        return nullptr;
    }
    const KEP_EVENT_CALLBACK_ENTRY *entry = &record->ApiState.EventCallbacks[Event - 1];
    return entry->Function == nullptr ? nullptr : entry;
}

void *KepGetTransmitPoolEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || record->TransmitPoolList == nullptr || Index >= record->TransmitPoolCount) {
        return nullptr;
    }
    return static_cast<uint8_t *>(record->TransmitPoolList) + static_cast<size_t>(Index) * kTransmitPoolEntrySize;
}

void *KepGetTransmitPool(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? nullptr : &record->TransmitPoolList;
}

// ---- Small configuration records ------------------------------------------------

KEP_STATUS KepSetOffloadParameter(KEP_ADAPTER_HANDLE Handle, const void *Value)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return kRefused;
    }
    return CopyRecord(&record->OffloadParameter, Value, sizeof(record->OffloadParameter));
}

KEP_STATUS KepGetOffloadParameter(KEP_ADAPTER_HANDLE Handle, void *Value)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return kRefused;
    }
    return CopyRecord(Value, &record->OffloadParameter, sizeof(record->OffloadParameter));
}

KEP_STATUS KepSetQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_QUELLBIND_CONFIGURATION *Configuration)
{
    return StoreRecord(Handle, &KEP_ADAPTER_API_STATE::Quellbind, Configuration);
}

KEP_STATUS KepGetQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_QUELLBIND_CONFIGURATION *Configuration)
{
    return LoadRecord(Handle, &KEP_ADAPTER_API_STATE::Quellbind, Configuration);
}

KEP_STATUS KepSetQorvixRssConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_QORVIX_RSS_CONFIGURATION *Configuration)
{
    return StoreRecord(Handle, &KEP_ADAPTER_API_STATE::QorvixRss, Configuration);
}

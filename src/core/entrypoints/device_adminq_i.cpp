// Admin-queue, control-queue and firmware-service entry points: they check
// their arguments and forward to the family, which owns the command formats.
#include "device_entry_i.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepfamilies.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kDebugFirmwareFailure = KEP_DEBUG_ENTRY | KEP_DEBUG_FAILURE;
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// A data buffer and its length are given together or not at all.
bool BufferAndLengthAgree(const void *Buffer, uint32_t Length) { return (Buffer == nullptr) == (Length == 0); }

// A firmware query with its success and failure lines; Subject names the
// value ("version", ...), Stop is the success line's closing text.
template <auto Slot, typename Value>
KEP_STATUS ReadFirmwareValue(KEP_ADAPTER_HANDLE Handle, Value *Out, const char *Subject, const char *Stop)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Out == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<Slot>(Handle, Out);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Firmware %s read successfully%s\n", Subject, Stop);
    } else {
        KepDebugPrint(kDebugFirmwareFailure, "Firmware %s read failed with status code %d: %s\n", Subject,
                      static_cast<int>(status), KepGetStatusCodeTextOrEmpty(status));
    }
    return status;
}
} // namespace

// ---- Admin and control queues -------------------------------------------------

KEP_STATUS KepInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t EntryCount)
{
    return _KepForwardChecked<KEP_SLOT_OF(InitializeAdminQ)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, EntryCount != 0, Handle,
                                                             EntryCount);
}

KEP_STATUS KepSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                            uint32_t BufferLength, uint8_t Flag)
{
    return _KepForwardChecked<KEP_SLOT_OF(SendAdminQCmd)>(KEP_STATUS_ADAPTER_HANDLE_INVALID,
                                                          Descriptor != nullptr && DescriptorSize != 0, Handle,
                                                          Descriptor, DescriptorSize, Buffer, BufferLength, Flag);
}

KEP_STATUS KepReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                 uint32_t BufferLength, void *PendingEvents)
{
    bool valid = Descriptor != nullptr && DescriptorSize != 0 && BufferAndLengthAgree(Buffer, BufferLength);
    return _KepForwardChecked<KEP_SLOT_OF(ReceiveAdminQEvent)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, valid, Handle,
                                                               Descriptor, DescriptorSize, Buffer, BufferLength,
                                                               PendingEvents);
}

KEP_STATUS KepInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, uint32_t EntryCount)
{
    return _KepForwardChecked<KEP_SLOT_OF(InitializeControlQ)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, EntryCount != 0,
                                                               Handle, QueueType, EntryCount);
}

KEP_STATUS KepSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                              uint32_t DescriptorSize, void *Buffer, uint32_t BufferLength, uint32_t Flag)
{
    return _KepForwardChecked<KEP_SLOT_OF(SendControlQCmd)>(KEP_STATUS_ADAPTER_HANDLE_INVALID,
                                                            Descriptor != nullptr && DescriptorSize != 0, Handle,
                                                            QueueType, Descriptor, DescriptorSize, Buffer,
                                                            BufferLength, Flag);
}

KEP_STATUS KepReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                                   uint32_t DescriptorSize, void *Buffer, uint32_t BufferLength, uint64_t Argument)
{
    bool valid = Descriptor != nullptr && DescriptorSize != 0 && BufferAndLengthAgree(Buffer, BufferLength);
    return _KepForwardChecked<KEP_SLOT_OF(ReceiveControlQEvent)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, valid, Handle,
                                                                 QueueType, Descriptor, DescriptorSize, Buffer,
                                                                 BufferLength, Argument);
}

bool KepIsControlQSupported(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrintWithLocation(KEP_DEBUG_FAILURE, "KepIsControlQSupported", __LINE__,
                                  "Adapter handle is invalid: %p\n", Handle);
        return false;
    }
    auto function = _KepSlotFunction<KEP_SLOT_OF(IsControlQSupported)>(Handle);
    return function != nullptr && function(Handle, QueueType);
}

// ---- Firmware state -------------------------------------------------------------

KEP_STATUS KepGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    return ReadFirmwareValue<KEP_SLOT_OF(GetFirmwareVersion)>(Handle, Version, "version", "");
}

KEP_STATUS KepGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status)
{
    return ReadFirmwareValue<KEP_SLOT_OF(GetFirmwareStatus)>(Handle, Status, "status", ".");
}

KEP_STATUS KepGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *RecoveryMode)
{
    // A family whose module installs no recovery-mode query may answer it
    // itself: its query fills the adapter's empty slot.
    if (KepIsAdapterHandleValid(Handle)) {
        KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
        if (adapter->FunctionTable.GetFirmwareRecoveryMode == nullptr &&
            KepAnyFamilyGives(&KEP_FAMILY_ROW::GetFirmwareRecoveryMode)) {
            const KEP_FAMILY_ROW *family = KepFindFamilyOfDevice(&adapter->DeviceLocation);
            if (family != nullptr && family->GetFirmwareRecoveryMode != nullptr) {
                adapter->FunctionTable.GetFirmwareRecoveryMode = family->GetFirmwareRecoveryMode;
            }
        }
    }
    return ReadFirmwareValue<KEP_SLOT_OF(GetFirmwareRecoveryMode)>(Handle, RecoveryMode, "recovery mode", ".");
}

KEP_STATUS KepGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return ReadFirmwareValue<KEP_SLOT_OF(GetFwLockdownSupport)>(Handle, Supported, "lockdown support", ".");
}

KEP_STATUS KepGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    return ReadFirmwareValue<KEP_SLOT_OF(GetFwLockdownStatus)>(Handle, Status, "lockdown status", ".");
}

KEP_STATUS KepGetDriverFeatures(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetDriverFeatures)>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, First != nullptr && Second != nullptr, Handle, First, Second);
}

// ---- DDP packages, SPDM and host-interface commands ----------------------------

KEP_STATUS KepWriteDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size)
{
    return _KepForwardChecked<KEP_SLOT_OF(WriteDdpPackage)>(kRefused, Package != nullptr, Handle, Package, Size);
}

KEP_STATUS KepReadDdpPackageSelected(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadDdpPackageSelected)>(kRefused, Buffer != nullptr, Handle, Buffer, Size);
}

KEP_STATUS KepGetDdpPackageInfoFromBuffer(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size, void *Information)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetDdpPackageInfoFromBuffer)>(kRefused, Package != nullptr, Handle, Package,
                                                                        Size, Information);
}

KEP_STATUS KepTestDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size)
{
    return _KepForwardChecked<KEP_SLOT_OF(TestDdpPackage)>(kRefused, Package != nullptr && Size != 0, Handle, Package,
                                                           Size);
}

KEP_STATUS KepGetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetSpdmUrl)>(kRefused, First != nullptr && Second != nullptr, Handle,
                                                       First, Second);
}

KEP_STATUS KepProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Size, uint8_t Flag)
{
    return _KepForwardChecked<KEP_SLOT_OF(ProgramSpdmCert)>(kRefused, Certificate != nullptr, Handle, Certificate,
                                                            Size, Flag);
}

KEP_STATUS KepSendHostInterfaceCmd(KEP_ADAPTER_HANDLE Handle, void *Command, uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepSendHostInterfaceCmd function\n");
    bool valid = Command != nullptr && Length != 0 && Length % 4 == 0;
    return _KepForwardChecked<KEP_SLOT_OF(SendHostInterfaceCmd)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, valid, Handle,
                                                                 Command, Length);
}

// ---- Firmware debug dumps and logs ----------------------------------------------

KEP_STATUS KepIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t Cluster, bool *Available)
{
    return _KepForwardChecked<KEP_SLOT_OF(IsFwDebugDumpClusterAvailable)>(kRefused, Available != nullptr, Handle,
                                                                          Cluster, Available);
}

KEP_STATUS KepAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *P1, void *P2, void *P3, void *P4, void *P5)
{
    bool valid = P1 != nullptr && P2 != nullptr && P3 != nullptr;
    return _KepForwardChecked<KEP_SLOT_OF(AcquireFwDebugDump)>(kRefused, valid, Handle, P1, P2, P3, P4, P5);
}

KEP_STATUS KepGetFwDebugDumpClusterIndex(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterKind, uint32_t *Index)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetFwDebugDumpClusterIndex)>(kRefused, Index != nullptr, Handle,
                                                                       ClusterKind, Index);
}

KEP_STATUS KepAcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *P1, void *P2, void *P3, void *P4, void *P5,
                                     void *P6)
{
    bool valid = P1 != nullptr && P2 != nullptr && P3 != nullptr && P4 != nullptr && P5 != nullptr && P6 != nullptr;
    return _KepForwardChecked<KEP_SLOT_OF(AcquireFullFwDebugDump)>(kRefused, valid, Handle, P1, P2, P3, P4, P5, P6);
}

KEP_STATUS KepSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    return _KepForwardChecked<KEP_SLOT_OF(SetFwLogConfiguration)>(kRefused, Configuration != nullptr, Handle,
                                                                  Configuration);
}

KEP_STATUS KepGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetFwLogConfiguration)>(kRefused, Configuration != nullptr, Handle,
                                                                  Configuration);
}

KEP_STATUS KepAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length)
{
    return _KepForwardChecked<KEP_SLOT_OF(AcquireFwLogs)>(kRefused, Buffer != nullptr && Length != nullptr, Handle,
                                                          Buffer, Length);
}

// ---- Keys and fuses -------------------------------------------------------------

KEP_STATUS KepRevokeOemRotKeys(KEP_ADAPTER_HANDLE Handle, void *Keys, uint16_t Length)
{
    // A missing key list is refused with the invalid-handle code, as callers expect.
    return _KepCallSlotChecked<KEP_SLOT_OF(RevokeOemRotKeys), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Keys != nullptr && Length != 0, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Keys, Length);
}

KEP_STATUS KepReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FirstFuse, void *First, void *Second, uint16_t Count)
{
    bool valid = First != nullptr && Second != nullptr && Count != 0;
    return _KepForwardChecked<KEP_SLOT_OF(ReadFuseBits)>(kRefused, valid, Handle, FirstFuse, First, Second, Count);
}

KEP_STATUS KepProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FirstFuse, uint32_t Argument, void *Data,
                              uint16_t Count)
{
    bool valid = Argument != 0 && Data != nullptr && Count != 0;
    return _KepForwardChecked<KEP_SLOT_OF(ProgramFuseBits)>(kRefused, valid, Handle, FirstFuse, Argument, Data,
                                                            Count);
}

KEP_STATUS KepIsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    return _KepForwardChecked<KEP_SLOT_OF(IsFuseEomDone)>(kRefused, Done != nullptr, Handle, Done);
}

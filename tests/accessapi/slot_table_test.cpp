// The operation table: slot order, the generated entry points' results for
// an unregistered handle, an empty slot and a filled slot, and the slot each
// entry point reaches.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "kepflash.h"
#include "kepfunctiontable.h"
#include "test_adapter.h"

namespace {

// The table order, six slots a line, written down independently of the
// slot list so that a moved, dropped or renamed slot fails.
const char kExpectedOrder[] =
    "InitializeAdapter ReleaseAdapter StartAdapter StopAdapter ResetAdapter ResetAdapterEx\n"
    "ResetPhy SelectRegisterAccess SetAdapterLed GetHardwareFlag InitializeAdminQ ShutdownAdminQ\n"
    "SendAdminQCmd ServiceAdminQ ReceiveAdminQEvent InitializeControlQ ShutdownControlQ SendControlQCmd\n"
    "ServiceControlQ ReceiveControlQEvent IsControlQSupported GetRegisterSetAddress ReadMacRegister32 ReadMacRegister16\n"
    "ReadMacRegister8 WriteMacRegister32 WriteMacRegister16 WriteMacRegister8 GetIoPortAddress ReadMsixTable32\n"
    "WriteMsixTable32 GetMsixTableSize GetPhyAddress GetPhyId GetPhyType IsPhyProgrammable\n"
    "CanUpdatePhyFirmware ReadPhyRegister16 ReadPhyRegister16Ex WritePhyRegister16 WritePhyRegister16Ex ReadMphyRegister\n"
    "WriteMphyRegister IsPhyPageSelectRegister GetPhyFirmwareVersion GetPhyFirmwareVersionEx GetPhyFirmwareVersionExString ReadI2CEeprom8\n"
    "WriteI2CEeprom8 ReadI2CByte ReadI2CCombined ReadI2CByteByMdioPort WriteI2CByte WriteI2CCombined\n"
    "ReadAnalogRegister8 WriteAnalogRegister8 SetMphyGbeMode SetLanePhyAltMode SetLanePhyAltLoopbackMode AllocateTransmitResources\n"
    "AllocateTxBlastResources AllocateReceiveResources FreeTransmitResources FreeReceiveResources FreeReceiveResourcesPerQueue AllocateReceiveResourcesPerQueue\n"
    "DisableReceiveQueue SetTransmitUnit SetReceiveUnit EnableInterrupts TransmitDataOnQueue TransmitDataAndConfirmOnQueue\n"
    "TransmitDataAndDescriptorAndConfirmOnQueue TransmitContextDescriptorOnQueue ReceiveDataOnQueue ReceiveDataAndDescriptorOnQueue GetTransmitResourceCountOnQueue GetReceiveResourceCountOnQueue\n"
    "TransmitDataAndDescriptorOnQueue Reserved79 Reserved80 SetRxDescriptorType SetTxDescriptorType GetRxDescriptorType\n"
    "GetTxDescriptorType SetResourceCalculationMethod GetSupportedResourceCalculationMethods ResetLink GetLinkState GetLinkSettings\n"
    "GetQueueParameter SetQueueParameter GetLinkCapabilities HasLinkChanged GetPhyFecMode SetPhyFecMode\n"
    "ReadAdapterMacAddress GetEepromSize CalculateEepromSizeWord UpdateEepromSizeWord VerifyEepromSizeWord IsEepromPresent\n"
    "ReadEeprom16 ReadEepromBuffer16 WriteEeprom16 WriteEepromBuffer16 UpdateEepromChecksum ValidateEepromChecksum\n"
    "CalculateEepromChecksum UpdateManageabilityCrcs GetManageabilityCrcType WriteEepromImage WriteEepromImageKeepConfig WriteSharedEepromImage\n"
    "WriteShadowRamImageToBuffer ManuallyDetectEeprom EraseEeprom ReadPbaNumber ReadPartNumberString ReadETrackId\n"
    "WriteETrackId GetFlashAddress GetFlashSize GetFlashId GetFlashPartNameText GetFlashInfo\n"
    "GetFlashMode GetFlashImageType IsFlashModuleSupported IsFlashModuleSigned UpdateBlockChecksum GetFlashModuleSize\n"
    "GetFlashModuleSizeFromBuffer GetModuleFromComboImage GetFlashModulePointerOffset GetFlashModulePointerWord GetFlashModuleOffset GetFlashWindowSize\n"
    "FindPfaSubmoduleOffsetInBuffer FindPfaSubmoduleOffset GetPfaSubmoduleSize ScanPfaModule FindPfaSubmoduleInBuffer ReadPfaModule\n"
    "ReadFlash32 ReadFlash16 ReadFlash8 ReadFlashImage ReadFlashBuffer ReadFlashModule\n"
    "EnableFlashWrite DisableFlashWrite WriteFlash32 WriteFlash16 WriteFlash8 EraseFlashImage\n"
    "EraseFlashRegion UpdateFlashModule UpdateFlashModuleEx Reserved159 WriteFlashImage WriteFlashImageEx\n"
    "WriteActivate Reserved163 WriteFlashRegion WriteFlashRegionEx WriteSharedFlashImageEx Reserved167\n"
    "Reserved168 AcquireFlashOwnership ReleaseFlashOwnership VerifyFlash GetEepromFlashSize AdjustFlashVerifyRange\n"
    "VerifyNvm VerifyNvmModule ValidateImageForUpdate IsOptInSupported GetSecurityRevisionInfo UpdateMinimalSecurityRevision\n"
    "ReadSidebandBusRegister WriteSidebandBusRegister AddUdpTunnel DelUdpTunnel RunOemPostUpdate SerialFlashWriteStatusRegister\n"
    "Reserved186 Reserved187 Reserved188 GetAdapterStatistics ClearAdapterStatistics UpdatePacketCounters\n"
    "GetReceiveErrorCount Reserved193 Reserved194 Reserved195 GetPortNumber GetMediaType\n"
    "GetSupportedPhysicalLayer GetSfpType GetTransmitQueueRecord GetTransmitQueueRecordByIndex GetReceiveQueueRecord GetReceiveQueueRecordByIndex\n"
    "GetTransmitQueueDescriptor GetReceiveQueueDescriptor ResetReceiveQueueRing SetCurrentTxQueue SetCurrentRxQueue ResetDceTxArbitration\n"
    "GetCurrentTxQueue GetCurrentRxQueue GetTxQueueCount GetRxQueueCount GetFilterCount IsQueueEnabled\n"
    "GetTxResourceAllocationAmount GetRxResourceAllocationAmount BlinkAdapterLed BlinkAdapterLedEx LoadPackets LoadTxBlastPacket\n"
    "TransmitPackets RearmTxBlastQueue SetReceiveAddress GetReceiveAddress Reserved226 Reserved227\n"
    "Reserved228 FillOperationTable Reserved230 SetPhyAddress Reserved232 Reserved233\n"
    "ForceAccessToFlashByRegisters GetFifoSize GetMaxPacketSize ReadFifo32 WriteFifo32 ReadPacketBufferIndirect\n"
    "GetPacketBufferRange GetMsixConfiguration Reserved242 Reserved243 ConfigureVxlanUdpPortHandle GetMsiConfiguration\n"
    "GetExtendedStatusRecord InitOffloadCapabilities SetOffloadMode IsVlanIdEnabled SetupVlanFiltering EnableQorvix\n"
    "EnableDceMode GetOffloadCapabilityMask GetReceiveAddressCount IsMacTypeVariant GetMaxIpsecSaCount IsOffloadCapabilityBitSet\n"
    "GetIpsecSaCount EnableVirtualDevices GetVirtualDeviceLocations SendMailboxMessage ReceiveMailboxMessage GetAdapterModuleId\n"
    "SetStoreBadPackets ReadPciExpressStatus SetLineLoopback SetupEthertypeFilter UpdatePacketContextInfo GetQueueMemorySize\n"
    "GetQueueMemoryRange ReadQueueMemory32 GetTransmitDescriptorCountOnQueue GetQorvixPoolInfo CheckTimesyncTimestamps SetPromiscuousMode\n"
    "SetMacAddress SetInterruptThrottling GetNumOfSupportedVfs GetRssHwSpecs SetupRss GetRssRedirectionEntry\n"
    "IsReceiveAddressPresent GetLinkMode SetLinkMode GetSupportedLinkModes EnableRxFcoeFiltering SetFcoeLegacyMode\n"
    "ReadMacAddressFromEeprom WriteMacAddressToEeprom ReadMacAddressFromEepromByIndex WriteMacAddressByIndex WriteAuxRegister32 ReadAuxRegister32\n"
    "GetNvmVersionString GetNvmMapVersionString GetNetlistVersion GetFirmwareVersionString IsNvmWordProtected ReadTimesyncSystemTime\n"
    "ReadTxTimestamp ReadRxTimestamp ClearTxTimestamp ClearRxTimestamp ReadRxTimestampSequenceId AdjustTimesyncFrequency\n"
    "RefreshSdpClockOutput SetTimesyncClockIncrement AdjustTimesyncSystemTime SetWakeUpFilters ClearWakeUpStatus GetWakeUpStatus\n"
    "GetTagParserConfig SetDoubleVlan SetSiaTagParserConfig IsCsrAccessViaPciIoAllowed SetEeeParameter GetEeeParameter\n"
    "GetEeeStatus SetDefaultEeeParameters SetEeeEnabled ConfigureK1 SetMacControlBit SetJumboFramesWorkaround\n"
    "CheckOverheating ReloadPhyFirmware GetPortStatusCode ManageabilityRequest GetFirmwareVersion GetFirmwareStatus\n"
    "GetFirmwareRecoveryMode GetFwLockdownSupport GetFwLockdownStatus IsPhyResetBlocked DetectOtp IsOtpAvailable\n"
    "GetOtpSize ReadOtp WriteOtp WriteOtpImage ReadOtp32 WriteOtp32\n"
    "GetOtpLockBit SetOtpLockBit GetOtpProtectionStatus GetAvailableOtpSize ReadThermalData SetBypassMode\n"
    "SetBypassWatchdog SetBypassFlag GetBypassMode GetBypassStatus ClearBypassLog ReadAltRam32\n"
    "WriteAltRam32 ReadAltRam WriteAltRam GetAltRamSize AcquirePhyFlashOwnership ReleasePhyFlashOwnership\n"
    "WritePhyFlash8 WritePhyFlash16 WritePhyFlash32 WritePhyFlashImage ReadPhyFlash8 ReadPhyFlash16\n"
    "ReadPhyFlash32 ReadPhyFlashImage ErasePhyFlash GetPhyFlashInfo UploadFirmwareModule Reserved371\n"
    "ProgramPhyHelperImage WritePhyEeprom8 WritePhyEepromImage ReadPhyEeprom8 ReadPhyEepromImage ErasePhyEeprom\n"
    "GetPhyEepromInfo IsFlashImageVariant ReadNvmImmediateFields WriteNvmImmediateFields WriteNvmFeatureConfig ReadNvmFeatureConfig\n"
    "RunNvmMaintenance IsPhyIdNvmSupported WritePhyIdNvm8 ReadPhyIdNvm8 WritePhyIdNvmImage ReadPhyIdNvmImage\n"
    "GetFecCapabilities GetFecMode SetFecMode AcquirePhyInterface ReleasePhyInterface GetDriverFeatures\n"
    "WriteDdpPackage ReadDdpPackageSelected GetDdpPackageInfo GetDdpPackageInfoFromBuffer TestDdpPackage ActivateNewFirmware\n"
    "SanitizeOperate IsPendingUpdate CheckFwApiSupport IsEomDone PrepareUpdate CompleteUpdate\n"
    "ReadSerialNumber ValidateModuleForUpdate GetRequiredResetLevel IsResetRestrictionSupported IsNvmUnifiedUpdateSupported IsSecurityCheckDisabled\n"
    "GetSpdmUrl ProgramSpdmCert SendHostInterfaceCmd IsFwDebugDumpClusterAvailable InitializeFwDebugDump AcquireFwDebugDump\n"
    "GetFwDebugDumpClusterIndex AcquireFullFwDebugDump SetFwLogConfiguration GetFwLogConfiguration StartFwLogAcquisition AcquireFwLogs\n"
    "StopFwLogAcquisition ResetFwLog RevokeSigRotKeys RevokeOemRotKeys SetSrevFuses ReadFuseBits\n"
    "ProgramFuseBits IsFuseEomDone PerformFuseEom IsCguConfigSupported GetSmaConfiguration SetSmaConfiguration\n"
    "GetPhyRecoveredClockOutput SetPhyRecoveredClockOutput GetCguAbilities GetCguInfo GetCguInputConfig SetCguInputConfig\n"
    "GetCguOutputConfig SetCguOutputConfig SetCguOutputConfigEx GetCguReferencePriority SetCguReferencePriority GetCguInputName\n"
    "GetCguDpllStatus IsGpsPresent GpsGetInfo GpsReadData GpsGetRfBlockState GpsSendConfig\n"
    "IsTxTopoSchedEnabled ProgramTopologyDeviceNvm ReadTopologyDeviceNvm ReadDataFromTopologyDevice GetPhyFwVersion GetPhyFwVersionFromNvmBank\n"
    "GetDeviceCapability GetPhyFwVersioning GetPortIndex IsBackplaneDevice CheckDpllFwUpgrade GetTopologyHandle\n"
    "GetGpioNode GetGpioPinValue SetGpioPinValue\n";

std::vector<std::string> ExpectedOrder()
{
    std::vector<std::string> names;
    std::istringstream in(kExpectedOrder);
    std::string name;
    while (in >> name) {
        names.push_back(name);
    }
    return names;
}

struct SlotRow {
    uint32_t Index;
    const char *Operation;
    size_t Offset;
};

const SlotRow kSlots[] = {
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) \
    {Index, #Operation, offsetof(KEP_ADAPTER_FUNCTION_TABLE, Operation)},
#include "kepslots.inc"
#undef KEP_SLOT
};

TEST(SlotTable, OrderMatchesTheListedOrder)
{
    std::vector<std::string> expected = ExpectedOrder();
    ASSERT_EQ(471u, expected.size());
    ASSERT_EQ(471u, sizeof(kSlots) / sizeof(kSlots[0]));
    for (uint32_t i = 0; i < 471; i++) {
        EXPECT_EQ(i, kSlots[i].Index);
        EXPECT_EQ(expected[i], kSlots[i].Operation) << "slot " << i;
        EXPECT_EQ(i * sizeof(void *), kSlots[i].Offset) << kSlots[i].Operation;
    }
}

TEST(SlotTable, FewRowsByIndex)
{
    EXPECT_EQ(102u, KEP_SLOT_ReadEeprom16);
    EXPECT_EQ(130u, KEP_SLOT_UpdateBlockChecksum);
    EXPECT_EQ(229u, KEP_SLOT_FillOperationTable);
    EXPECT_EQ(371u, KEP_SLOT_Reserved371);
    EXPECT_EQ(470u, KEP_SLOT_SetGpioPinValue);
    EXPECT_EQ(471u * sizeof(void *), sizeof(KEP_ADAPTER_FUNCTION_TABLE));
}

TEST(SlotTable, ANewRecordHasAnEmptyTable)
{
    TestAdapter adapter;
    for (uint32_t i = 0; i < 471; i++) {
        EXPECT_EQ(nullptr, adapter.SlotAt(i)) << i;
    }
    adapter.Table().ReadEeprom16 = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) -> KEP_STATUS { return 0; };
    _KepClearAdapterFunctionTable(adapter.Record());
    EXPECT_EQ(nullptr, adapter.Table().ReadEeprom16);
}

// ---- Generated entry points -------------------------------------------------

template <typename Result> Result Marker()
{
    if constexpr (std::is_same_v<Result, bool>) {
        return true;
    } else if constexpr (std::is_pointer_v<Result>) {
        static char target;
        return &target;
    } else {
        return static_cast<Result>(0x5A);
    }
}

KEP_ADAPTER_HANDLE g_calledWith;
uint32_t g_calls;

template <typename Result, typename... Arguments> Result FakeSlot(KEP_ADAPTER_HANDLE Handle, Arguments...)
{
    g_calledWith = Handle;
    g_calls++;
    return Marker<Result>();
}

template <typename Result, typename... Arguments> void *FakeFor(Result (*)(KEP_ADAPTER_HANDLE, Arguments...))
{
    return reinterpret_cast<void *>(&FakeSlot<Result, Arguments...>);
}

// Calls an entry point with the handle and zero or null for the rest.
template <typename Result, typename... Arguments>
Result CallWithDefaults(Result (*Entry)(KEP_ADAPTER_HANDLE, Arguments...), KEP_ADAPTER_HANDLE Handle)
{
    return Entry(Handle, Arguments{}...);
}

struct GeneratedCase {
    const char *Entry;
    uint32_t Index;
    // Runs the three checks; returns an empty text or what failed.
    std::string (*Check)(uint32_t Index);
};

template <auto Entry, auto Slot, typename Result>
std::string CheckGenerated(uint32_t Index, Result Invalid, Result Empty)
{
    std::ostringstream failure;
    TestAdapter adapter;
    TestAdapter neighbour;
    g_calls = 0;
    if (CallWithDefaults(Entry, UnregisteredHandle()) != Invalid) {
        failure << "invalid handle result; ";
    }
    if (CallWithDefaults(Entry, adapter.Handle()) != Empty) {
        failure << "empty slot result; ";
    }
    // Every other slot filled: the entry point must still see its own empty.
    for (uint32_t i = 0; i < 471; i++) {
        if (i != Index) {
            adapter.SlotAt(i) = reinterpret_cast<void *>(&FakeSlot<int>);
        }
    }
    if (CallWithDefaults(Entry, adapter.Handle()) != Empty || g_calls != 0) {
        failure << "reached another slot; ";
    }
    _KepClearAdapterFunctionTable(adapter.Record());
    adapter.SlotAt(Index) = FakeFor(neighbour.Table().*Slot);
    if (CallWithDefaults(Entry, adapter.Handle()) != Marker<Result>() || g_calls != 1 ||
        g_calledWith != adapter.Handle()) {
        failure << "filled slot not called with the handle; ";
    }
    return failure.str();
}

#define KEP_CASE_GEN(Index, Operation, Entry, Result, Invalid, Empty)                                     \
    {#Entry, Index, [](uint32_t I) {                                                                      \
         return CheckGenerated<&Entry, &KEP_ADAPTER_FUNCTION_TABLE::Operation, Result>(I, Invalid, Empty); \
     }},
#define KEP_CASE_HAND(Index, Operation, Entry, Result, Invalid, Empty)
#define KEP_CASE_NONE(Index, Operation, Entry, Result, Invalid, Empty)

const GeneratedCase kGenerated[] = {
#define KEP_SLOT(Index, Operation, Entry, Kind, Result, Invalid, Empty, ...) \
    KEP_CASE_##Kind(Index, Operation, Entry, Result, Invalid, Empty)
#include "kepslots.inc"
#undef KEP_SLOT
};

TEST(GeneratedEntryPoints, InvalidHandleEmptySlotAndTheirOwnSlot)
{
    for (const GeneratedCase &c : kGenerated) {
        EXPECT_EQ("", c.Check(c.Index)) << c.Entry;
    }
}

TEST(GeneratedEntryPoints, ResultsOfTheKinds)
{
    TestAdapter adapter;
    struct {
        const char *Name;
        uint64_t Invalid, Empty, ExpectedInvalid, ExpectedEmpty;
    } rows[] = {
        {"KepUpdateEepromChecksum", KepUpdateEepromChecksum(UnregisteredHandle()),
         KepUpdateEepromChecksum(adapter.Handle()), KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
        {"KepActivateNewFirmware", KepActivateNewFirmware(UnregisteredHandle()),
         KepActivateNewFirmware(adapter.Handle()), 1u, KEP_STATUS_NOT_IMPLEMENTED},
        {"KepGetMediaType", KepGetMediaType(UnregisteredHandle()), KepGetMediaType(adapter.Handle()), 0xFFFFu, 0xFFFFu},
        {"KepGetAdapterModuleId", KepGetAdapterModuleId(UnregisteredHandle()), KepGetAdapterModuleId(adapter.Handle()),
         0xFFFFFFFFu, 0xFFFFFFFFu},
        {"KepGetSfpType", KepGetSfpType(UnregisteredHandle()), KepGetSfpType(adapter.Handle()), 2u, 2u},
        {"KepGetFlashMode", KepGetFlashMode(UnregisteredHandle()), KepGetFlashMode(adapter.Handle()), 1u, 3u},
        {"KepIsEepromPresent", KepIsEepromPresent(UnregisteredHandle()), KepIsEepromPresent(adapter.Handle()), 0u, 0u},
        {"KepReserved194", KepReserved194(UnregisteredHandle()), KepReserved194(adapter.Handle()),
         KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED},
        // The descriptor types and the EtherType filter the TSO and BCN tests use.
        {"KepSetTxDescriptorType", KepSetTxDescriptorType(UnregisteredHandle(), 1),
         KepSetTxDescriptorType(adapter.Handle(), 1), 0u, 0xC86A0003u},
        {"KepGetTxDescriptorType", KepGetTxDescriptorType(UnregisteredHandle()), KepGetTxDescriptorType(adapter.Handle()),
         0u, 0u},
        {"KepSetupEthertypeFilter", KepSetupEthertypeFilter(UnregisteredHandle(), 0, 0, 0, 0),
         KepSetupEthertypeFilter(adapter.Handle(), 0, 0, 0, 0), 0xC86A2001u, 0xC86A0003u},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.ExpectedInvalid, r.Invalid) << r.Name;
        EXPECT_EQ(r.ExpectedEmpty, r.Empty) << r.Name;
    }
}

TEST(GeneratedEntryPoints, FamilyStatusTravelsUpUnchanged)
{
    TestAdapter adapter;
    adapter.Table().UpdateEepromChecksum = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS { return KEP_STATUS_NOT_IMPLEMENTED; };
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepUpdateEepromChecksum(adapter.Handle()));
    adapter.Table().UpdateEepromChecksum = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
        return KEP_STATUS_EEPROM_FW_CRC_MISMATCH;
    };
    EXPECT_EQ(KEP_STATUS_EEPROM_FW_CRC_MISMATCH, KepUpdateEepromChecksum(adapter.Handle()));
}

// A test family filler: flag 1 selects register-based flash access.
KEP_STATUS WindowRead8(KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Value)
{
    *Value = 0x11;
    return 0;
}

KEP_STATUS RegisterRead8(KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Value)
{
    *Value = 0x22;
    return 0;
}

KEP_STATUS Filler(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    table->FillOperationTable = Filler;
    table->ReadFlash8 = (Flags & 1) ? RegisterRead8 : WindowRead8;
    table->ForceAccessToFlashByRegisters = [](KEP_ADAPTER_HANDLE H, bool On) {
        return _KepGetFunctionTable(H)->FillOperationTable(H, On ? 1 : 0);
    };
    return 0;
}

TEST(SlotTable, ForcedRegisterAccessRefillsTheFlashSlots)
{
    TestAdapter adapter;
    ASSERT_EQ(0u, Filler(adapter.Handle(), 0));
    uint8_t value = 0;
    ASSERT_EQ(0u, KepReadFlash8(adapter.Handle(), 0, &value));
    EXPECT_EQ(0x11, value);
    ASSERT_EQ(0u, _KepForceAccessToFlashByRegisters(adapter.Handle(), true));
    ASSERT_EQ(0u, KepReadFlash8(adapter.Handle(), 0, &value));
    EXPECT_EQ(0x22, value);
    EXPECT_EQ(1u, _KepForceAccessToFlashByRegisters(UnregisteredHandle(), true));
}

} // namespace

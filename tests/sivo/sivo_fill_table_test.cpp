// The 100-gigabit operation installer against the installer it replaces,
// kept here as the reference: for every combination of the InitFlags groups,
// flash mode, firmware reachability, PHY part, MAC type and flash window
// that the installer reads, both leave the same implementation in every
// slot, from an empty table and from one whose slots already held values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepflashlayer.h"
#include "kepmactypes.h"
#include "kepphyflash.h"
#include "kepqeb.h"
#include "module7.h"
#include "sivo_adapter_ctl.h"
#include "sivo_bit_bang.h"
#include "sivo_cgu_ops.h"
#include "sivo_eeprom.h"
#include "sivo_fake_csr.h"
#include "sivo_flash.h"
#include "sivo_fwdebug.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"
#include "sivo_srev.h"
#include "sivo_topology.h"
#include "sivo_txrx.h"
#include "sivo_update_check.h"

namespace {

// The group fillers as they were written before their slots became lists,
// each in the fixed order the installer ran them.
void ReferenceServiceGroup(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode)
{
    // The slots down to WriteActivate are filled whatever the flags and the mode are; the two
    // blocks after them depend on InitFlags, and one pair of slots on FlashMode too.
    t->GetFirmwareVersion = _KepSivoGetFirmwareVersion;
    t->WriteDdpPackage = _KepSivoWriteDdpPackage;
    t->ReadDdpPackageSelected = _KepSivoReadDdpPackageSelected;
    t->GetDdpPackageInfo = _KepSivoGetDdpPackageInfo;
    t->GetDdpPackageInfoFromBuffer = _KepSivoGetDdpPackageInfoFromBuffer;
    t->TestDdpPackage = _KepSivoTestDdpPackage;

    t->ResetLink = _KepSivoResetLink;
    t->GetLinkState = _KepSivoGetLinkState;
    t->GetFecCapabilities = _KepSivoGetFecCapabilities;
    t->GetFecMode = _KepSivoGetFecMode;
    t->SetFecMode = _KepSivoSetFecMode;
    t->GetFwLockdownSupport = _KepSivoGetFwLockdownSupport;
    t->GetFwLockdownStatus = _KepSivoGetFwLockdownStatus;
    t->IsTxTopoSchedEnabled = _KepSivoIsTxTopoSchedEnabled;

    t->FindPfaSubmoduleOffsetInBuffer = _KepSivoFindPfaSubmoduleOffsetInBuffer;
    t->FindPfaSubmoduleOffset = _KepSivoFindPfaSubmoduleOffset;
    t->GetPfaSubmoduleSize = _KepSivoGetPfaSubmoduleSize;
    // Slot and function names do not pair up here, nor for ReadPfaModule below. The tests compare
    // addresses, so a list built by matching names would fail on these slots.
    t->ScanPfaModule = _KepSivoGetPfaSubmoduleList;
    t->FindPfaSubmoduleInBuffer = _KepSivoFindPfaSubmoduleInBuffer;
    t->ReadPfaModule = _KepSivoReadPfa;
    t->WriteActivate = _KepSivoWriteActivate;

    // The constant is a mask and one shared bit is enough. SIVO_INIT_FLAG_REGULAR_ADMINQ and
    // SIVO_INIT_FLAG_TXRX each turn the queue slots on by themselves, as the second test expects.
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        t->WriteNvmFeatureConfig = _KepSivoWriteNvmFeatureConfig;
        t->ReadNvmFeatureConfig = _KepSivoReadNvmFeatureConfig;
        t->WriteNvmImmediateFields = _KepSivoWriteNvmImmediateFields;
        t->ReadNvmImmediateFields = _KepSivoReadNvmImmediateField;
        t->CheckFwApiSupport = _KepSivoCheckFwApiSupport;
    }

    // Tested apart from the queue mask, so a table can get the shadow RAM slots without the
    // feature-config slots above, or the other way round.
    if ((InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0) {
        t->GetEepromSize = _KepSivoGetShadowRamSize;
        t->GetNvmVersionString = _KepSivoGetNvmVersionString;
        t->GetNvmMapVersionString = _KepSivoGetNvmVersionStringFromImage;
        t->GetNetlistVersion = _KepSivoGetNetlistVersion;
        t->IsNvmWordProtected = _KepSivoIsShadowRamWordReadOnly;
        t->ReadPartNumberString = _KepSivoReadPartNumberString;
        t->ReadETrackId = _KepSivoReadETrackId;
        t->WriteETrackId = _KepSivoWriteETrackId;
        t->ReadEeprom16 = _KepSivoReadShadowRam16;
        t->ReadEepromBuffer16 = _KepSivoReadShadowRamBuffer16;
        t->WriteEeprom16 = _KepSivoWriteShadowRam16;
        t->ValidateEepromChecksum = _KepSivoVerifyShadowRamSwChecksum;
        t->CalculateEepromChecksum = _KepSivoCalculateShadowRamSwChecksum;
        t->WriteEepromImage = _KepSivoWriteShadowRamImage;
        t->WriteSharedEepromImage = _KepSivoWriteSharedShadowRamImage;
        t->ReadMacAddressFromEeprom = _KepSivoReadMacAddressFromEeprom;
        t->WriteMacAddressToEeprom = _KepSivoWriteMacAddressToEeprom;
        t->ReadMacAddressFromEepromByIndex = _KepSivoReadMacAddressFromEepromByIndex;
        t->GetPortIndex = _KepSivoGetPortIndex;
        // In blank-flash mode these two go through the register SPI path instead.
        if (FlashMode != SIVO_FLASH_MODE_BLANK) {
            // ReferenceFlashGroup fills this pair in blank mode under the same shadow RAM flag, so
            // a full install has one writer for them in every mode. When the service group runs
            // alone in blank mode, both slots keep what the table held.
            t->UpdateEepromChecksum = _KepSivoUpdateShadowRamSwChecksum;
            t->WriteMacAddressByIndex = _KepSivoWriteMacAddressByIndex;
        }
    }
}

// AltRam is worked out by the caller, which uses the same value for GetAltRamSize, so the size,
// read and write slots for that RAM are filled together or not at all.
void ReferenceControlGroup(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode,
                                   bool AltRam)
{
    t->StartAdapter = _KepSivoStartAdapter;
    t->StopAdapter = _KepSivoStopAdapter;
    t->ResetAdapter = _KepSivoResetAdapter;
    t->ResetAdapterEx = _KepSivoResetAdapterEx;
    t->PrepareUpdate = _KepSivoPrepareUpdate;
    t->EnableInterrupts = _KepSivoEnableInterrupts;
    t->SetWakeUpFilters = _KepSivoSetWakeUpFilters;
    t->ClearWakeUpStatus = _KepSivoClearWakeUpStatus;
    t->GetWakeUpStatus = _KepSivoGetWakeUpStatus;
    t->ReadSidebandBusRegister = _KepSivoReadSidebandBusRegister;
    t->WriteSidebandBusRegister = _KepSivoWriteSidebandBusRegister;
    t->IsEomDone = _KepSivoIsEomDone;
    t->StartFwLogAcquisition = _KepSivoStartFwLogAcquisition;
    t->StopFwLogAcquisition = _KepSivoStopFwLogAcquisition;
    t->SetOffloadMode = _KepSivoSetOffloadMode;
    t->UpdatePacketContextInfo = _KepSivoUpdatePacketContextInfo;
    t->GetCguInputName = _KepSivoGetCguInputName;
    t->ReadSerialNumber = _KepSivoReadSerialNumber;
    t->IsBackplaneDevice = _KepSivoIsBackplaneDevice;
    t->CheckDpllFwUpgrade = _KepSivoCheckDpllFwUpgrade;
    t->ValidateImageForUpdate = _KepSivoValidateImageForUpdate;
    t->ValidateModuleForUpdate = _KepSivoValidateModuleForUpdate;
    t->IsOptInSupported = _KepSivoIsOptInSupported;
    // This is the default for all MAC types. ReferenceSecurityGroup writes the same slot again for
    // KEP_MAC_TYPE_100G_W27, so it has to run after this group.
    t->UpdateMinimalSecurityRevision = _KepSivoUpdateMinimalSecurityRevision;
    t->IsSecurityCheckDisabled = _KepSivoIsSecurityCheckDisabled;
    if ((InitFlags & SIVO_INIT_FLAG_FLASH) != 0) {
        t->IsFlashModuleSigned = _KepSivoIsFlashModuleSigned;
        // With the flash flag set, blank and global blank mode still get IsFlashModuleSigned but
        // leave SanitizeOperate as the table held it.
        if (FlashMode == SIVO_FLASH_MODE_NORMAL || FlashMode == SIVO_FLASH_MODE_DEBUG) {
            t->SanitizeOperate = _KepSivoSanitizeOperate;
        }
    }
    if (AltRam) {
        t->ReadAltRam32 = _KepSivoReadAltRam32;
        t->WriteAltRam32 = _KepSivoWriteAltRam32;
    }
}

// Debug mode counts as a register SPI mode and is also grouped with normal mode for the flash
// module operations, so a debug table mixes slots of both kinds.
bool ReferenceRegisterSpiMode(uint32_t FlashMode)
{
    return FlashMode == SIVO_FLASH_MODE_DEBUG || FlashMode == SIVO_FLASH_MODE_BLANK;
}

// Normal mode matches neither branch and keeps the slots the caller has already set. The global
// blank branch replaces ReadFlashImage and VerifyFlash, which is why ReferenceFlashGroup calls
// this after writing its own defaults for them.
void ReferenceWholeFlashGroup(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t FlashMode)
{
    if (ReferenceRegisterSpiMode(FlashMode)) {
        t->GetFlashSize = _KepSivoSpiGetFlashSize;
        t->EraseFlashImage = _KepSivoSpiEraseFlashImage;
        t->WriteFlashImage = _KepSivoSpiWriteFlashImage;
        t->WriteFlashImageEx = _KepSivoSpiWriteFlashImageEx;
    } else if (FlashMode == SIVO_FLASH_MODE_GLOBAL_BLANK) {
        t->ReadFlashImage = _KepSivoBitBangReadFlashImage;
        t->VerifyFlash = _KepSivoBitBangVerifyFlash;
        t->EraseFlashImage = _KepSivoBitBangEraseFlashImage;
        t->WriteFlashImage = _KepSivoBitBangWriteFlashImage;
        t->WriteSharedFlashImageEx = _KepSivoBitBangWriteSharedFlashImageEx;
    }
}

// Works in layers: seven slots for every init level, then the blank-mode replacements that need
// shadow RAM, then the flash slots proper, which need SIVO_INIT_FLAG_FLASH. WindowMapped changes
// nothing but the three small flash reads.
void ReferenceFlashGroup(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode,
                                 bool WindowMapped)
{
    t->GetFlashMode = _KepSivoGetFlashMode;
    t->GetFlashImageType = _KepSivoGetFlashImageType;
    t->ActivateNewFirmware = _KepSivoActivateNewFirmware;
    t->IsPendingUpdate = _KepSivoIsPendingUpdate;
    t->GetRequiredResetLevel = _KepSivoGetRequiredResetLevel;
    t->IsResetRestrictionSupported = _KepSivoIsResetRestrictionSupported;
    t->IsNvmUnifiedUpdateSupported = _KepSivoIsNvmUnifiedUpdateSupported;

    // Stands before the check of the flash flag, so a blank part opened with shadow RAM alone
    // still gets these three. The first two are the slots that ReferenceServiceGroup passes over
    // in this mode.
    if ((InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0 && FlashMode == SIVO_FLASH_MODE_BLANK) {
        t->UpdateEepromChecksum = _KepSivoSpiUpdateChecksum;
        t->WriteMacAddressByIndex = _KepSivoSpiWriteMacAddressByIndex;
        // The value lasts in blank mode: the later writers of this slot run for global blank,
        // normal and debug mode.
        t->WriteSharedFlashImageEx = _KepSivoSpiWriteFlashImageEx;
    }
    // Without the flash flag the function ends here, and slots such as ReadFlash8 and VerifyFlash
    // keep their former contents in every mode.
    if ((InitFlags & SIVO_INIT_FLAG_FLASH) == 0) {
        return;
    }
    t->AcquireFlashOwnership = _KepSivoAcquireFlashOwnership;
    t->ReleaseFlashOwnership = _KepSivoReleaseFlashOwnership;
    // VerifyFlash and ReadFlashImage are defaults at this point. In global blank mode
    // ReferenceWholeFlashGroup replaces both with the bit-bang versions.
    t->VerifyFlash = KepGenericVerifyFlash;
    t->ReadFlashImage = _KepSivoReadFlashImageByPages;
    t->IsFlashModuleSupported = _KepSivoIsFlashModuleSupported;
    t->GetFlashModuleSizeFromBuffer = _KepSivoGetFlashModuleSizeFromBuffer;
    t->GetModuleFromComboImage = _KepSivoGetModuleFromComboImage;

    // A mapped window wins over the mode. In debug mode with a window ReadFlash8 is
    // _KepSivoReadFlash8, and without one it is _KepSivoSpiReadFlash8; EraseFlashImage is the SPI
    // version both times, because the whole-flash group does not look at the window.
    if (!WindowMapped && ReferenceRegisterSpiMode(FlashMode)) {
        t->ReadFlash8 = _KepSivoSpiReadFlash8;
        t->ReadFlash16 = _KepSivoSpiReadFlash16;
        t->ReadFlash32 = _KepSivoSpiReadFlash32;
    } else {
        t->ReadFlash8 = _KepSivoReadFlash8;
        t->ReadFlash16 = _KepSivoReadFlash16;
        t->ReadFlash32 = _KepSivoReadFlash32;
    }
    ReferenceWholeFlashGroup(t, FlashMode);

    // Debug mode comes through here after it took the SPI whole-image slots above, and it keeps
    // them, since the two sets have no slot in common. Blank and global blank mode leave the
    // module slots alone.
    if (FlashMode == SIVO_FLASH_MODE_NORMAL || FlashMode == SIVO_FLASH_MODE_DEBUG) {
        t->GetFlashModuleSize = _KepSivoGetFlashModuleSize;
        t->GetFlashModulePointerOffset = _KepSivoGetFlashModulePointerOffset;
        t->GetFlashModuleOffset = _KepSivoGetFlashModuleOffset;
        t->ReadFlashModule = _KepSivoReadFlashModule;
        t->ReadFlashBuffer = _KepSivoReadFlashBuffer;
        t->UpdateFlashModule = _KepSivoUpdateFlashModule;
        t->UpdateFlashModuleEx = _KepSivoUpdateFlashModuleEx;
        t->WriteSharedFlashImageEx = _KepSivoWriteSharedFlashImageEx;
        t->VerifyNvm = _KepSivoVerifyNvm;
    }
}

// Fills the PHY slots with no condition at all. The flash ownership pair is a default that
// ReferenceQebPhyGroup replaces for its part, so this group must come before
// ReferenceTopologyGroup.
void ReferencePhyGroup(KEP_ADAPTER_FUNCTION_TABLE *Table)
{
    Table->GetLinkCapabilities = _KepSivoGetLinkCapabilities;
    Table->GetLinkMode = _KepSivoGetLinkMode;
    Table->GetSfpType = _KepSivoGetSfpType;
    Table->GetPhyType = _KepSivoGetPhyType;
    Table->ReadPhyRegister16 = _KepSivoReadPhyRegister16;
    Table->ReadPhyRegister16Ex = _KepSivoReadPhyRegister16Ex;
    Table->WritePhyRegister16 = _KepSivoWritePhyRegister16;
    Table->WritePhyRegister16Ex = _KepSivoWritePhyRegister16Ex;
    Table->ReadI2CByte = _KepSivoReadI2CByte;
    Table->WriteI2CByte = _KepSivoWriteI2CByte;
    Table->ReadI2CEeprom8 = _KepSivoReadI2CEeprom8;
    Table->WriteI2CEeprom8 = _KepSivoWriteI2CEeprom8;
    Table->GetGpioNode = _KepSivoGetGpioNode;
    Table->GetGpioPinValue = _KepSivoGetGpioPinValue;
    Table->SetGpioPinValue = _KepSivoSetGpioPinValue;
    Table->ReadPhyIdNvmImage = _KepSivoReadPhyIdNvmImage;
    Table->WritePhyIdNvmImage = _KepSivoWritePhyIdNvmImage;
    Table->ReadPhyIdNvm8 = _KepSivoReadPhyIdNvm8;
    Table->WritePhyIdNvm8 = _KepSivoWritePhyIdNvm8;
    Table->IsPhyIdNvmSupported = _KepSivoIsPhyIdNvmSupported;
    Table->AcquirePhyInterface = _KepSivoAcquirePhyInterface;
    Table->ReleasePhyInterface = _KepSivoReleasePhyInterface;
    Table->AcquirePhyFlashOwnership = _KepSivoAcquirePhyFlashOwnership;
    Table->ReleasePhyFlashOwnership = _KepSivoReleasePhyFlashOwnership;
    Table->IsPhyProgrammable = _KepSivoIsPhyProgrammable;
    Table->CanUpdatePhyFirmware = _KepSivoCanUpdatePhyFirmware;
    Table->GetPortNumber = _KepSivoGetPortNumber;
    Table->BlinkAdapterLed = _KepSivoBlinkAdapterLed;
    // Both LED slots share one function, so there is no separate Ex version to look for.
    Table->BlinkAdapterLedEx = _KepSivoBlinkAdapterLed;
}

// The topology slots that depend on neither the flags nor the PHY part; ReferenceTopologyGroup
// runs this before it looks at either.
void ReferenceTopologyAlways(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->GetTopologyHandle = _KepSivoGetTopologyHandle;
    t->GetPhyId = _KepSivoGetPhyId;
    t->ProgramTopologyDeviceNvm = _KepSivoProgramTopologyDeviceNvm;
    t->ReadTopologyDeviceNvm = _KepSivoReadTopologyDeviceNvm;
    t->ReadDataFromTopologyDevice = _KepSivoReadDataFromTopologyDevice;
    t->GetPhyFwVersion = _KepSivoGetPhyFwVersion;
    t->GetPhyFwVersionFromNvmBank = _KepSivoGetPhyFwVersionFromNvmBank;
    t->GetPhyFwVersioning = _KepSivoGetPhyFwVersioning;
}

// Used for kSivoPartTamsker. Of these slots, GetPhyFlashInfo, WritePhyFlashImage and
// GetPhyFirmwareVersion are also written by ReferenceMrvlPhyGroup for its own part, and that group
// runs later.
void ReferenceFlashPhyGroup(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->GetPhyFlashInfo = _KepSivoDiscoverPhyNvmHandle;
    t->WritePhyFlash8 = _KepAquantiaWritePhyFlash8;
    t->ReadPhyFlash8 = _KepAquantiaReadPhyFlash8;
    t->WritePhyFlashImage = _KepAquantiaWritePhyFlashImage;
    t->ReadPhyFlashImage = _KepAquantiaReadPhyFlashImage;
    t->ErasePhyFlash = _KepAquantiaErasePhyFlash;
    t->GetPhyFirmwareVersion = _KepAquantiaGetExternalPhyFirmwareVersion;
    t->WritePhyFlash16 = _KepWritePhyFlash16;
    t->WritePhyFlash32 = _KepWritePhyFlash32;
    t->ReadPhyFlash16 = _KepReadPhyFlash16;
    t->ReadPhyFlash32 = _KepReadPhyFlash32;
}

// Replaces the two flash ownership slots from ReferencePhyGroup and adds the EEPROM ones.
// PhyNvmKind is not touched for this part, so the test expects to find the 0 it stored before the
// fill.
void ReferenceQebPhyGroup(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->ResetPhy = _KepSivoQebResetPhy;
    t->AcquirePhyFlashOwnership = _KepSivoQebPrepareEepromAccess;
    t->ReleasePhyFlashOwnership = _KepSivoQebReleaseEepromAccess;
    t->GetPhyFirmwareVersionEx = _KepSivoQebGetFirmwareVersionEx;
    t->GetPhyFirmwareVersionExString = _KepSivoQebGetFirmwareVersionExString;
    t->ReadPhyEeprom8 = _KepQebReadPhyEeprom8;
    t->WritePhyEeprom8 = _KepQebWritePhyEeprom8;
    t->ReadPhyEepromImage = _KepQebReadPhyEepromImage;
    t->ErasePhyEeprom = _KepQebErasePhyEeprom;
}

// Takes the adapter and not just its table, because one PHY part also sets ApiState.PhyNvmKind.
// The part number comes in as an argument, read by the caller from the family record.
void ReferenceTopologyGroup(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t PhyPartNumber, uint32_t InitFlags,
                                    uint32_t FlashMode)
{
    KEP_ADAPTER_FUNCTION_TABLE *t = &Adapter->FunctionTable;
    ReferenceTopologyAlways(t);
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        // The two MAC address slots have three outcomes once a queue flag is set: the Aq versions
        // outside blank mode, the plain versions in blank mode with shadow RAM, and no write in
        // blank mode without it. With no queue flag they are not written either.
        if (FlashMode != SIVO_FLASH_MODE_BLANK) {
            t->ReadAdapterMacAddress = _KepSivoReadAdapterMacAddressAq;
            t->SetMacAddress = _KepSivoSetAdapterMacAddressAq;
        } else if ((InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0) {
            t->ReadAdapterMacAddress = _KepSivoReadAdapterMacAddress;
            t->SetMacAddress = _KepSivoSetAdapterMacAddress;
        }
    }
    if (PhyPartNumber == kSivoPartTamsker) {
        // The kind is part of what an installer leaves behind, so the first test compares it next
        // to the slots.
        Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
        ReferenceFlashPhyGroup(t);
    } else if (PhyPartNumber == kSivoPartQeb) {
        ReferenceQebPhyGroup(t);
    }
}

// Three slots go in for every MAC type and nine more for KEP_MAC_TYPE_100G_W27. One of the nine,
// UpdateMinimalSecurityRevision, overrides the version from ReferenceControlGroup.
void ReferenceSecurityGroup(KEP_ADAPTER_FUNCTION_TABLE *Table, uint64_t MacType)
{
    Table->GetDeviceCapability = _KepSivoGetDeviceCapability;
    Table->GetSpdmUrl = _KepSivoGetSpdmUrl;
    Table->ProgramSpdmCert = _KepSivoProgramSpdmCert;
    if (MacType != KEP_MAC_TYPE_100G_W27) {
        return;
    }
    Table->GetSecurityRevisionInfo = _KepSivoGetSecurityRevisionInfo;
    Table->UpdateMinimalSecurityRevision = _KepSivoUpdateMinimalSecurityRevisionAq;
    Table->RevokeSigRotKeys = _KepSivoRevokeSigRotKeys;
    Table->RevokeOemRotKeys = _KepSivoRevokeOemRotKeys;
    Table->SetSrevFuses = _KepSivoSetSrevFuses;
    Table->ReadFuseBits = _KepSivoReadFuseBits;
    Table->ProgramFuseBits = _KepSivoProgramFuseBits;
    Table->IsFuseEomDone = _KepSivoIsFuseEomDone;
    Table->PerformFuseEom = _KepSivoPerformFuseEom;
}

// Runs after the topology group and picks its part by its own comparison, so what it writes is
// final. Like the Tamsker branch it sets PhyNvmKind to the flash kind, but it installs fewer
// slots.
void ReferenceMrvlPhyGroup(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_ADAPTER_FUNCTION_TABLE *t = &Adapter->FunctionTable;
    Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
    t->ProgramPhyHelperImage = _KepSivoMrvlProgramPhyHelperImage;
    t->WritePhyFlashImage = _KepSivoMrvlWritePhyFlashImage;
    t->GetPhyFlashInfo = _KepSivoMrvlGetPhyFlashInfo;
    t->GetPhyFirmwareVersion = _KepSivoMrvlGetPhyFwVersion;
    t->GetPhyFirmwareVersionEx = _KepSivoMrvlGetPhyFwVersionEx;
}

// The clock generation unit and GPS operations, in every init level.
void ReferenceCguGroup(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    // No other group writes any of these slots, so the place of this group in the sequence does
    // not affect the result.
    t->GetSmaConfiguration = _KepSivoGetSmaConfiguration;
    t->SetSmaConfiguration = _KepSivoSetSmaConfiguration;
    t->GetPhyRecoveredClockOutput = _KepSivoGetPhyRecoveredClockOutput;
    t->SetPhyRecoveredClockOutput = _KepSivoSetPhyRecoveredClockOutput;
    t->GetCguAbilities = _KepSivoGetCguAbilities;
    t->GetCguInfo = _KepSivoGetCguInfo;
    t->GetCguInputConfig = _KepSivoGetCguInputConfig;
    t->SetCguInputConfig = _KepSivoSetCguInputConfig;
    t->GetCguOutputConfig = _KepSivoGetCguOutputConfig;
    t->SetCguOutputConfig = _KepSivoSetCguOutputConfig;
    t->SetCguOutputConfigEx = _KepSivoSetCguOutputConfigEx;
    t->GetCguReferencePriority = _KepSivoGetCguReferencePriority;
    t->SetCguReferencePriority = _KepSivoSetCguReferencePriority;
    t->GetCguDpllStatus = _KepSivoGetCguDpllStatus;
    t->IsGpsPresent = _KepSivoIsGpsPresent;
    t->GpsGetInfo = _KepSivoGpsGetInfo;
    t->GpsReadData = _KepSivoGpsReadData;
    t->GpsGetRfBlockState = _KepSivoGpsGetRfBlockState;
    t->GpsSendConfig = _KepSivoGpsSendConfig;
}

// The firmware debug dump and log operations, in every init level.
void ReferenceFwDebugGroup(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->IsFwDebugDumpClusterAvailable = _KepSivoIsFwDebugDumpClusterAvailable;
    t->InitializeFwDebugDump = _KepSivoInitializeFwDebugDump;
    t->AcquireFwDebugDump = _KepSivoAcquireFwDebugDump;
    // The slot says index where the function says id; the pairing is what the comparison holds the
    // installer to.
    t->GetFwDebugDumpClusterIndex = _KepSivoGetFwDebugDumpClusterId;
    t->AcquireFullFwDebugDump = _KepSivoAcquireFullFwDebugDump;
    t->SetFwLogConfiguration = _KepSivoSetFwLogConfiguration;
    t->GetFwLogConfiguration = _KepSivoGetFwLogConfiguration;
    t->AcquireFwLogs = _KepSivoAcquireFwLogs;
    t->ResetFwLog = _KepSivoResetFwLog;
}

// The installer as it was written before its slots became lists.
void ReferenceFill(KEP_ADAPTER_STRUCTURE *adapter, sivo_hw *hw, uint32_t InitFlags)
{
    KEP_ADAPTER_FUNCTION_TABLE *t = &adapter->FunctionTable;
    // Taken from the module's entry interface and not from a function named here, so the expected
    // value follows whatever that interface holds.
    t->InitializeAdapter = _KepModule7EntryInterface.InitializeAdapter;
    t->ReleaseAdapter = _KepSivoReleaseAdapter;
    // The table carries its own installer: the slot points to the function the first two tests
    // call directly.
    t->FillOperationTable = _KepSivoSetFunctionTable;
    t->GetAdapterModuleId = _KepSivoGetAdapterModuleId;
    t->GetFirmwareStatus = _KepSivoGetFirmwareStatus;
    t->GetFirmwareRecoveryMode = _KepSivoGetFirmwareRecoveryMode;
    t->GetRegisterSetAddress = _KepSivoGetRegisterSetAddress;
    t->IsCguConfigSupported = _KepSivoIsCguConfigSupported;
    t->GetLinkSettings = _KepSivoGetLinkSettings;
    t->InitOffloadCapabilities = _KepSivoInitOffloadCapabilities;
    // These two replace the fake's register accessors in the adapter record, one reason the tests
    // put the saved table back when they are done.
    t->ReadMacRegister32 = _KepSivoReadMacRegister32;
    t->WriteMacRegister32 = _KepSivoWriteMacRegister32;
    t->GetMsiConfiguration = _KepGenericGetMsiConfiguration;
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        t->InitializeAdminQ = _KepSivoInitializeAdminQ;
        t->ShutdownAdminQ = _KepSivoShutdownAdminQ;
        t->SendAdminQCmd = _KepSivoSendAdminQCmd;
        t->ServiceAdminQ = _KepSivoCleanAdminQ;
        t->ReceiveAdminQEvent = _KepSivoReceiveAdminQEvent;
        t->InitializeControlQ = _KepSivoInitializeControlQ;
        t->ShutdownControlQ = _KepSivoShutdownControlQ;
        t->SendControlQCmd = _KepSivoSendControlQCmd;
        t->ServiceControlQ = _KepSivoCleanControlQ;
        t->ReceiveControlQEvent = _KepSivoReceiveControlQEvent;
        t->IsControlQSupported = _KepSivoIsControlQSupported;
    }
    // InitFlags of 0 rules the RAM out. Otherwise it is present outside driverless mode, or in
    // driverless mode when the tool's queue is in CSRs: driverless with tools_q_in_csr 0 gives
    // false, and with 1 gives true.
    const bool altRam = InitFlags != 0 && (!KepIsDriverlessMode() || hw->tools_q_in_csr != 0);
    if (altRam) {
        t->GetAltRamSize = _KepSivoGetAltRamSize;
    }
    // The mode is not an argument. It is derived from the family record, so a test chooses it by
    // setting the record's flash fields before the fill.
    const uint32_t mode = _KepSivoGetFlashModeOfHw(hw);
    // The order of the groups from here on is part of the reference. Several slots are written
    // twice and the last writer counts, for instance the minimal security revision by the control
    // group and then the security group.
    ReferenceServiceGroup(t, InitFlags, mode);
    ReferenceControlGroup(t, InitFlags, mode, altRam);
    ReferenceFlashGroup(t, InitFlags, mode, adapter->FlashInfo.WindowBase != nullptr);
    ReferencePhyGroup(t);
    // Kept apart from the large block with the same condition further down; none of the groups in
    // between writes HasLinkChanged, so the split has no effect on the result.
    if ((InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        t->HasLinkChanged = _KepSivoHasLinkChanged;
    }
    ReferenceTopologyGroup(adapter, hw->phy_node_part_number, InitFlags, mode);
    ReferenceSecurityGroup(t, adapter->MacType);
    // A second check of the same part number that ReferenceTopologyGroup has already used, made
    // after it so that these slots overwrite any it set.
    if (hw->phy_node_part_number == kSivoMtdPhyPartNumber) {
        ReferenceMrvlPhyGroup(adapter);
    }
    ReferenceCguGroup(t);
    ReferenceFwDebugGroup(t);
    // The queue and packet slots need this one flag. Without it all of them keep what the table
    // held, and the test sees that through its 0x5A fill.
    if ((InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        t->AllocateTransmitResources = _KepSivoAllocateTransmitResources;
        t->AllocateReceiveResources = _KepSivoAllocateReceiveResources;
        t->FreeTransmitResources = _KepSivoFreeTransmitResources;
        t->FreeReceiveResources = _KepSivoFreeReceiveResources;
        t->FreeReceiveResourcesPerQueue = _KepSivoFreeReceiveResourcesPerQueue;
        t->AllocateReceiveResourcesPerQueue = _KepSivoAllocateReceiveResourcesPerQueue;
        t->DisableReceiveQueue = _KepSivoDisableReceiveQueue;
        t->SetTransmitUnit = _KepSivoSetTransmitUnit;
        t->SetReceiveUnit = _KepSivoSetReceiveUnit;
        t->TransmitDataOnQueue = _KepSivoTransmitDataOnQueue;
        t->TransmitDataAndConfirmOnQueue = _KepSivoTransmitDataAndConfirmOnQueue;
        t->TransmitDataAndDescriptorAndConfirmOnQueue = _KepSivoTransmitDataAndDescriptorAndConfirmOnQueue;
        t->TransmitContextDescriptorOnQueue = _KepSivoTransmitContextDescriptorOnQueue;
        t->ReceiveDataOnQueue = _KepSivoReceiveDataOnQueue;
        t->ReceiveDataAndDescriptorOnQueue = _KepSivoReceiveDataAndDescriptorOnQueue;
        t->GetReceiveResourceCountOnQueue = _KepSivoGetReceiveResourceCountOnQueue;
        t->TransmitDataAndDescriptorOnQueue = _KepSivoTransmitDataAndDescriptorOnQueue;
        t->SetRxDescriptorType = _KepSivoSetRxDescriptorType;
        t->GetRxDescriptorType = _KepSivoGetRxDescriptorType;
        t->SetResourceCalculationMethod = _KepSivoSetResourceCalculationMethod;
        t->GetSupportedResourceCalculationMethods = _KepSivoGetSupportedResourceCalculationMethods;
        t->GetAdapterStatistics = _KepSivoGetAdapterStatistics;
        t->ClearAdapterStatistics = _KepSivoClearAdapterStatistics;
        t->UpdatePacketCounters = _KepSivoUpdatePacketCounters;
        // The receive records first, as the module's operation list gives them.
        t->GetTransmitQueueRecord = _KepSivoGetCurrentRxQueueRecord;
        t->GetTransmitQueueRecordByIndex = _KepSivoGetRxQueueRecord;
        t->GetReceiveQueueRecord = _KepSivoGetCurrentTxQueueRecord;
        t->GetReceiveQueueRecordByIndex = _KepSivoGetTxQueueRecord;
        t->SetCurrentTxQueue = _KepSivoSetCurrentTxQueue;
        t->SetCurrentRxQueue = _KepSivoSetCurrentRxQueue;
        t->GetCurrentTxQueue = _KepSivoGetCurrentTxQueue;
        t->GetCurrentRxQueue = _KepSivoGetCurrentRxQueue;
        t->GetTxQueueCount = _KepSivoGetTxQueueCount;
        t->GetRxQueueCount = _KepSivoGetRxQueueCount;
        t->IsQueueEnabled = _KepSivoIsQueueEnabled;
        t->GetTxResourceAllocationAmount = _KepSivoGetTxResourceAllocationAmount;
        t->GetRxResourceAllocationAmount = _KepSivoGetRxResourceAllocationAmount;
        t->LoadPackets = _KepSivoLoadPackets;
        t->TransmitPackets = _KepSivoTransmitPackets;
        t->GetMaxPacketSize = _KepSivoGetMaxPacketSize;
        t->GetTransmitDescriptorCountOnQueue = _KepSivoGetTransmitDescriptorCountOnQueue;
        t->SetPromiscuousMode = _KepSivoSetPromiscuousMode;
    }
    // The VLAN pair lies outside the transmit and receive block and is written even when InitFlags
    // is 0.
    t->IsVlanIdEnabled = _KepSivoIsVlanIdEnabled;
    t->SetupVlanFiltering = _KepSivoSetupVlanFiltering;
}

// Treats the table as an array of pointers. That holds as long as each member is one pointer wide,
// because Slots copies sizeof(Table) bytes into exactly this many elements.
constexpr size_t kSlotCount = sizeof(KEP_ADAPTER_FUNCTION_TABLE) / sizeof(void *);

// Copies the table's bytes so that slots of different function types can be compared in one loop.
// The index in a failure message is the position of the member in the table's declaration.
std::vector<void *> Slots(const KEP_ADAPTER_FUNCTION_TABLE &Table)
{
    std::vector<void *> slots(kSlotCount);
    std::memcpy(slots.data(), &Table, sizeof(Table));
    return slots;
}

// One flash mode, given as the three family record fields it is derived from; the name serves the
// trace text alone.
struct FlashModeCase {
    const char *name;
    uint8_t blank;
    uint8_t globalBlank;
    uint8_t modeBit;
};

// Runs both installers on the same adapter record with the same inputs, one after the other, and
// compares copies of the results. A new slot or condition in the installer therefore has to be
// entered in the reference functions as well, or this test fails.
TEST(SivoFillTable, EverySlotMatchesTheReferenceInstaller)
{
    FakeCsrDevice device;
    KEP_ADAPTER_STRUCTURE *adapter = device.Record();
    sivo_hw *hw = device.Hw();
    // Both installers overwrite the whole table inside the fake's record, so its contents are kept
    // here and put back at the end.
    const KEP_ADAPTER_FUNCTION_TABLE saved = adapter->FunctionTable;
    const uint32_t savedKind = adapter->ApiState.PhyNvmKind;

    // No flags, single flags, and then combinations. Shadow RAM and flash appear alone and
    // together because in blank mode the two groups share the work on the checksum and MAC address
    // slots.
    const uint32_t initFlags[] = {0,
                                  SIVO_INIT_FLAG_SKIP_1,
                                  SIVO_INIT_FLAG_REGULAR_ADMINQ,
                                  SIVO_INIT_FLAG_SHADOW_RAM,
                                  SIVO_INIT_FLAG_FLASH,
                                  SIVO_INIT_FLAG_TXRX,
                                  SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH,
                                  SIVO_INIT_FLAGS_FIRMWARE_QUEUES,
                                  SIVO_INIT_FLAGS_FIRMWARE_QUEUES | SIVO_INIT_FLAG_FORCE_BASE_DRIVER};
    const FlashModeCase modes[] = {{"normal", 0, 0, 0}, {"debug", 0, 0, 1}, {"blank", 1, 0, 0}, {"global blank", 0, 1, 0}};
    // The three part numbers that ReferenceFill compares against, plus 0.
    const uint8_t phyParts[] = {0, kSivoPartQeb, kSivoPartTamsker, kSivoMtdPhyPartNumber};
    const uint64_t macTypes[] = {KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W27};
    // ReferenceFill merely compares WindowBase with nullptr, so the content and size of this array
    // do not matter to it.
    static uint8_t window[16];
    uint32_t combinations = 0;

    for (uint32_t flags : initFlags) {
        for (const FlashModeCase &mode : modes) {
            for (uint8_t csr : {uint8_t(0), uint8_t(1)}) {
                for (uint8_t part : phyParts) {
                    for (uint64_t mac : macTypes) {
                        for (bool mapped : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << "InitFlags 0x" << std::hex << flags << std::dec << ", flash mode "
                                         << mode.name << ", queue in CSRs " << int(csr) << ", PHY part 0x"
                                         << std::hex << int(part) << ", MAC type 0x" << mac << std::dec
                                         << ", window " << mapped);
                            // The device is shared by all combinations, so every input is set
                            // again for each one. Both installers then read the same record, and a
                            // field left out here would carry over from the previous round.
                            hw->flash_status.blank_flash = mode.blank;
                            hw->flash_status.global_blank_flash = mode.globalBlank;
                            hw->flash_mode_bit = mode.modeBit;
                            hw->tools_q_in_csr = csr;
                            hw->phy_node_part_number = part;
                            adapter->MacType = mac;
                            adapter->FlashInfo.WindowBase = mapped ? window : nullptr;
                            // From an empty table and from one that held
                            // other values: a slot no one writes keeps them.
                            for (int held : {0, 0x5A}) {
                                SCOPED_TRACE(held);
                                // The value fills every byte, so with 0x5A an untouched slot reads
                                // 0x5A5A5A5A5A5A5A5A on a 64-bit build. That tells a slot left
                                // alone from one set to null, which the pass with 0 cannot do.
                                std::memset(&adapter->FunctionTable, held, sizeof(adapter->FunctionTable));
                                // Not every part writes the kind, so a value left from an earlier
                                // fill would look like a result of this one.
                                adapter->ApiState.PhyNvmKind = 0;
                                ReferenceFill(adapter, hw, flags);
                                // Copied out at once, because the installer under test fills the
                                // same table next.
                                const std::vector<void *> expected = Slots(adapter->FunctionTable);
                                const uint32_t expectedKind = adapter->ApiState.PhyNvmKind;

                                // Back to the same starting bytes. Without this the reference's
                                // pointers would still be in the table, and a slot the installer
                                // forgot would compare equal.
                                std::memset(&adapter->FunctionTable, held, sizeof(adapter->FunctionTable));
                                adapter->ApiState.PhyNvmKind = 0;
                                // The installer starts from a table of zeros or 0x5A bytes, so it
                                // cannot call through a slot it has not yet written.
                                ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(device.Record(), flags));
                                const std::vector<void *> actual = Slots(adapter->FunctionTable);
                                for (size_t slot = 0; slot < kSlotCount; slot++) {
                                    // A mismatch does not stop the loop, so one run lists all the
                                    // slots that differ for a combination.
                                    EXPECT_EQ(expected[slot], actual[slot]) << "slot " << slot;
                                }
                                EXPECT_EQ(expectedKind, adapter->ApiState.PhyNvmKind);
                            }
                            // Counted once per set of inputs and not once per starting fill, so
                            // the two held values are no factor in the total.
                            combinations++;
                        }
                    }
                }
            }
        }
    }
    // Nine flag values, four modes, two queue places, four parts, two MAC types and two window
    // states make 1152 combinations, each compared twice. Adding an entry to one of the lists
    // means changing its factor here.
    EXPECT_EQ(9u * 4u * 2u * 4u * 2u * 2u, combinations);
    adapter->FunctionTable = saved;
    adapter->ApiState.PhyNvmKind = savedKind;
    // The last combination leaves the record pointing at the test's own window array, so the
    // pointer is cleared before the fixture goes away.
    adapter->FlashInfo.WindowBase = nullptr;
}

// The list writes the slots its rows name; a row in the wrong group shows.
TEST(SivoFillTable, QueuesAndLinkChangesOnlyForTheirInitFlags)
{
    FakeCsrDevice device;
    KEP_ADAPTER_STRUCTURE *adapter = device.Record();
    const KEP_ADAPTER_FUNCTION_TABLE saved = adapter->FunctionTable;
    // The expected groups for each flag value. SIVO_INIT_FLAG_TXRX brings the queues along with
    // the link-change slot, while SIVO_INIT_FLAG_FORCE_BASE_DRIVER alone brings neither.
    const struct {
        uint32_t flags;
        bool queues;
        bool linkChanges;
    } cases[] = {{0, false, false},
                 {SIVO_INIT_FLAG_REGULAR_ADMINQ, true, false},
                 {SIVO_INIT_FLAG_TXRX, true, true},
                 {SIVO_INIT_FLAG_FORCE_BASE_DRIVER, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        // Cleared for each row, since the last row expects slots to be absent that the row before
        // it has filled.
        std::memset(&adapter->FunctionTable, 0, sizeof(adapter->FunctionTable));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(device.Record(), c.flags));
        // These two slots belong to every init level. They show that the installer did its work
        // even in the rows where the conditional slots must be missing.
        EXPECT_EQ(_KepSivoGetAdapterModuleId, adapter->FunctionTable.GetAdapterModuleId);
        EXPECT_EQ(_KepSivoSetFunctionTable, adapter->FunctionTable.FillOperationTable);
        // Comparing the flag with the result of the pointer comparison checks both ways: the slot
        // must hold this function when the group is expected and must not when it is not.
        EXPECT_EQ(c.queues, adapter->FunctionTable.SendAdminQCmd == _KepSivoSendAdminQCmd);
        EXPECT_EQ(c.queues, adapter->FunctionTable.IsControlQSupported == _KepSivoIsControlQSupported);
        EXPECT_EQ(c.linkChanges, adapter->FunctionTable.HasLinkChanged == _KepSivoHasLinkChanged);
    }
    adapter->FunctionTable = saved;
}

// The service group on its own, as the simulated adapters of the update tests
// fill a bare table with it: the same slots as the group it replaces, and a
// slot it does not write keeps what the table held.
TEST(SivoFillTable, ServiceGroupOnABareTableMatchesTheReferenceGroup)
{
    // Values that turn the two conditional blocks of the service group on and off separately and
    // together. No adapter or family record is needed, as the function takes the flags and the
    // mode as arguments.
    const uint32_t initFlags[] = {0, SIVO_INIT_FLAG_REGULAR_ADMINQ, SIVO_INIT_FLAG_SHADOW_RAM,
                                  SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAGS_FIRMWARE_QUEUES};
    // Blank is the mode that changes the outcome. With shadow RAM asked for and 0x5A held,
    // UpdateEepromChecksum and WriteMacAddressByIndex must still show the 0x5A bytes afterwards,
    // while in the other three modes both are overwritten.
    const uint32_t flashModes[] = {SIVO_FLASH_MODE_NORMAL, SIVO_FLASH_MODE_DEBUG, SIVO_FLASH_MODE_BLANK,
                                   SIVO_FLASH_MODE_GLOBAL_BLANK};
    for (uint32_t flags : initFlags) {
        for (uint32_t mode : flashModes) {
            for (int held : {0, 0x5A}) {
                SCOPED_TRACE(testing::Message() << "InitFlags 0x" << std::hex << flags << std::dec << ", flash mode "
                                                << mode << ", held 0x" << std::hex << held);
                KEP_ADAPTER_FUNCTION_TABLE expected;
                // Both tables start from the same bytes. They are locals with no initial value, so
                // without the fill the slots that neither function writes would hold unrelated
                // data and could differ.
                std::memset(&expected, held, sizeof(expected));
                ReferenceServiceGroup(&expected, flags, mode);
                KEP_ADAPTER_FUNCTION_TABLE actual;
                std::memset(&actual, held, sizeof(actual));
                _KepSivoFillServiceOperations(&actual, flags, mode);
                const std::vector<void *> want = Slots(expected);
                const std::vector<void *> got = Slots(actual);
                for (size_t slot = 0; slot < kSlotCount; slot++) {
                    // Slots outside the service group are compared too, so a write that strays
                    // into another group's slot shows up as a difference from the held bytes.
                    EXPECT_EQ(want[slot], got[slot]) << "slot " << slot;
                }
            }
        }
    }
}

}  // namespace

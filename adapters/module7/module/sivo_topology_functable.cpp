// The topology, external PHY and MAC address slots of a 100-gigabit
// adapter: the topology-device NVM and PHY firmware version operations for
// every adapter, the external PHY operations that the part number of the
// PHY node found at bring-up selects, and the MAC address operations of the
// admin queue or, in blank-flash mode with Shadow RAM access, of the Shadow RAM.
#include "kepphyflash.h"
#include "kepqeb.h"
#include "sivo_i.h"
#include "sivo_topology.h"

namespace {

// The access layer's PHY kind of a PHY with its own flash.

void FillAlways(KEP_ADAPTER_FUNCTION_TABLE *t)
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

// A PHY with its own flash, reached through the access layer's flash functions.
void FillFlashPhy(KEP_ADAPTER_FUNCTION_TABLE *t)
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

void FillQebPhy(KEP_ADAPTER_FUNCTION_TABLE *t)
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

} // namespace

void _KepSivoFillTopologyOperations(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t PhyPartNumber, uint32_t InitFlags,
                                    uint32_t FlashMode)
{
    KEP_ADAPTER_FUNCTION_TABLE *t = &Adapter->FunctionTable;
    FillAlways(t);
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        if (FlashMode != SIVO_FLASH_MODE_BLANK) {
            t->ReadAdapterMacAddress = _KepSivoReadAdapterMacAddressAq;
            t->SetMacAddress = _KepSivoSetAdapterMacAddressAq;
        } else if ((InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0) {
            t->ReadAdapterMacAddress = _KepSivoReadAdapterMacAddress;
            t->SetMacAddress = _KepSivoSetAdapterMacAddress;
        }
    }
    if (PhyPartNumber == kSivoPartTamsker) {
        Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
        FillFlashPhy(t);
    } else if (PhyPartNumber == kSivoPartQeb) {
        FillQebPhy(t);
    }
}

// The slots of the 100-gigabit firmware-service, link and shadow-RAM
// operations, filled by the module's operation installer.
#include "sivo_eeprom.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"

void _KepSivoFillServiceOperations(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode)
{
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
    t->ScanPfaModule = _KepSivoGetPfaSubmoduleList;
    t->FindPfaSubmoduleInBuffer = _KepSivoFindPfaSubmoduleInBuffer;
    t->ReadPfaModule = _KepSivoReadPfa;
    t->WriteActivate = _KepSivoWriteActivate;

    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        t->WriteNvmFeatureConfig = _KepSivoWriteNvmFeatureConfig;
        t->ReadNvmFeatureConfig = _KepSivoReadNvmFeatureConfig;
        t->WriteNvmImmediateFields = _KepSivoWriteNvmImmediateFields;
        t->ReadNvmImmediateFields = _KepSivoReadNvmImmediateField;
        t->CheckFwApiSupport = _KepSivoCheckFwApiSupport;
    }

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
            t->UpdateEepromChecksum = _KepSivoUpdateShadowRamSwChecksum;
            t->WriteMacAddressByIndex = _KepSivoWriteMacAddressByIndex;
        }
    }
}

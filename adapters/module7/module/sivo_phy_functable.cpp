// The link, PHY and pluggable-module slots of a 100-gigabit adapter.
#include "sivo_i.h"
#include "sivo_phy.h"

void _KepSivoFillPhyOperations(KEP_ADAPTER_FUNCTION_TABLE *Table)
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
    Table->BlinkAdapterLedEx = _KepSivoBlinkAdapterLed;
}

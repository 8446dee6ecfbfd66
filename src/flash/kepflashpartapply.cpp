// Applying a flash-part record to an adapter's flash description.
#include "kepflashparts.h"
#include "kepflashspi.h"

KEP_STATUS KepApplyFlashPartInfo(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_FLASH_PART *Record, uint32_t Size)
{
    if (Adapter == nullptr || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    info.FlashSize = Size;
    info.IdentifiedFlashSize = Size;
    info.FlashId = Record->FlashId;
    info.IdentifiedFlashId = Record->FlashId;
    info.SerialFlashIdentified = 1;
    info.SmallSectorSize = Record->SmallSectorSize;
    info.LargeSectorSize = Record->LargeSectorSize;
    info.PartName = Record->PartName;
    info.WriteStrategy = Record->WriteStrategy;
    info.ChipEraseOpcode = Record->ChipEraseOpcode;
    info.SmallSectorEraseOpcode = Record->SmallSectorEraseOpcode;
    info.LargeSectorEraseOpcode = Record->LargeSectorEraseOpcode;
    info.ReadOpcode = Record->ReadOpcode;
    info.ProgramOpcode = Record->ProgramOpcode;
    info.WriteEnableOpcodes = Record->WriteEnableOpcodes;
    info.Unprotect = Record->Unprotect;
    if (info.Unprotect != 0) {
        _KepSerialFlashDisableWriteProtection(Adapter);
    }
    return KEP_SUCCESS;
}

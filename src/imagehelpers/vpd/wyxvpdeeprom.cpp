// VPD library: the EEPROM and flash entry points, bound to the access
// layer's EEPROM word and flash operations.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "wyxvpd_i.h"

static const VPD_EEPROM_ACCESS VpdAccessLayerEeprom = {
    KepReadEeprom16,
    KepWriteEeprom16,
    KepUpdateEepromChecksum,
    KepDelayMicroseconds,
    KepGetEepromSize,
};

static const VPD_FLASH_ACCESS VpdAccessLayerFlash = {
    KepAcquireFlashOwnership,
    KepReadFlash8,
    KepReleaseFlashOwnership,
};

uint16_t LoadVPDFromFlash(KEP_ADAPTER_HANDLE Adapter, uint32_t FlashOffset, VPD_IMAGE *Image)
{
    return _VpdLoadFromFlash(&VpdAccessLayerFlash, Adapter, FlashOffset, Image);
}

uint16_t LoadVPD(KEP_ADAPTER_HANDLE Adapter, VPD_IMAGE *Image)
{
    return LoadVPDFromPointer(Adapter, VPD_POINTER_WORD, Image);
}

uint16_t LoadVPDFromPointer(KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord, VPD_IMAGE *Image)
{
    return _VpdLoadFromPointer(&VpdAccessLayerEeprom, Adapter, PointerWord, Image);
}

uint16_t SaveVPD(VPD_IMAGE *Image) { return _VpdSave(&VpdAccessLayerEeprom, Image); }

uint16_t CreateVPDAtPointer(KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord, uint16_t VpdOffset, uint32_t Size,
                            VPD_IMAGE *Image)
{
    return _VpdCreateAtPointer(&VpdAccessLayerEeprom, Adapter, PointerWord, VpdOffset, Size, Image);
}

uint16_t EraseVPD(VPD_IMAGE *Image) { return _VpdErase(&VpdAccessLayerEeprom, Image); }

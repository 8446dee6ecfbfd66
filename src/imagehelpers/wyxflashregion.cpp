// The option-ROM region: flash support, start, maximum size, writing, and
// the LAN-on-motherboard bit.
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxflash.h"
#include "wyxstatus.h"

// The parts without an option-ROM area, by device ID or by MAC type.
const WYX_FLASH_SUPPORT_ROW WyxFlashSupportTable[] = {
    {0x1000, KEP_MAC_TYPE_NONE},
    {0, KEP_MAC_TYPE_1G_71},
    {0, KEP_MAC_TYPE_1G_30},
    {0, KEP_MAC_TYPE_1G_50},
    {0, KEP_MAC_TYPE_1G_51},
    {0, KEP_MAC_TYPE_1G_51},
    {0, KEP_MAC_TYPE_1G_52},
    {0, KEP_MAC_TYPE_1G_53},
    {0, KEP_MAC_TYPE_1G_40},
    {0, KEP_MAC_TYPE_1G_54},
    {0, KEP_MAC_TYPE_1G_55},
    {0, KEP_MAC_TYPE_1G_56},
    {0, KEP_MAC_TYPE_1G_69},
    {0x157B, KEP_MAC_TYPE_NONE},
    {0x157C, KEP_MAC_TYPE_NONE},
    {0, KEP_MAC_TYPE_NONE},
};

const uint32_t WyxFlashSupportTableRowCount = sizeof(WyxFlashSupportTable) / sizeof(WyxFlashSupportTable[0]);

#define WYX_OPROM_FLASH_MODULE 7u

namespace {

bool WyxMatchesSupportRow(const WYX_FLASH_SUPPORT_ROW &Row, uint16_t DeviceId, uint64_t MacType)
{
    return (Row.DeviceId != 0 && Row.DeviceId == DeviceId) || (Row.MacType != 0 && Row.MacType == MacType);
}

// bit 15 set: (w & 0x7FFF) blocks of 4 KB; clear: the word itself.
uint32_t WyxPointerRule(uint16_t Word) { return (Word & 0x8000) ? (uint32_t)(Word & 0x7FFF) * 4096u : Word; }

bool WyxReadDeviceWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value)
{
    return WyxReadWord(Handle, Index, Value, nullptr, 0) == KEP_SUCCESS;
}

// The identified-part adjustment of the flash size F (the MAC type's
// KEP_FLASH_PART_ADJUST_* rule); false when a word cannot be read.
bool WyxAdjustForIdentifiedPart(KEP_ADAPTER_HANDLE Handle, uint8_t Rule, uint32_t Part, uint32_t *Flash)
{
    uint64_t f = *Flash;
    uint64_t limit = 0;
    bool force = false;
    bool tesk = Rule == KEP_FLASH_PART_ADJUST_10G_J23 || Rule == KEP_FLASH_PART_ADJUST_10G_J46;
    bool j46 = Rule == KEP_FLASH_PART_ADJUST_10G_J46;
    bool type67 = Rule == KEP_FLASH_PART_ADJUST_1G_67;
    if (tesk) {
        uint16_t pointer = 0, w = 0, w0 = 0;
        if (!WyxReadDeviceWord(Handle, 6, &pointer) || !WyxReadDeviceWord(Handle, (uint32_t)pointer + 7, &w) ||
            (j46 && !WyxReadDeviceWord(Handle, 0, &w0))) {
            return false;
        }
        limit = 0x10000ull << (((j46 ? w0 : w) >> 8) & 0x7);
        force = (w & 0x2000) != 0;
    } else if (Rule == KEP_FLASH_PART_ADJUST_1G_66 || type67) {
        uint16_t w = 0;
        if (!WyxReadDeviceWord(Handle, type67 ? 0x28 : 0x0F, &w)) {
            return false;
        }
        limit = 0x10000ull << (type67 ? (w >> 1) & 0x7 : (w >> 8) & 0x7);
        force = type67 ? (w & 0x1) != 0 : (w & 0x20) != 0;
    } else {
        return true;
    }
    // The 10-gigabit rule takes P >= F as the larger part, the 1-gigabit one P > F.
    bool partLarger = tesk ? Part >= f : Part > f;
    if (partLarger) {
        if (force) {
            f = limit;
        } else if (f + 0x20000 < limit) {
            f = limit - 0x20000 < Part ? limit - 0x20000 : Part;
        }
    } else if (f + 0x20000 > limit && !force) {
        if (tesk) {
            f = limit >= 0x20000 ? limit - 0x20000 : 0;
        } else {
            f = limit > 0x20000 ? limit - 0x20000 : limit;
        }
    }
    *Flash = (uint32_t)f;
    return true;
}

KEP_STATUS WyxFlashFailure(KEP_STATUS Status)
{
    return WyxMakeStatus(Status == KEP_STATUS_FLASH_AUTHENTICATION_FAILED ? WYX_CODE_FLASH_AUTHENTICATION_FAILED
                                                                    : WYX_CODE_FLASH_OPERATION_FAILED);
}

}  // namespace

KEP_STATUS WyxGetFlashSupportInformation(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    if (Handle == nullptr || Supported == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_VENDOR_INFORMATION vendor = {};
    KEP_STATUS status = access->GetAdapterVendorInformation(Handle, &vendor);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint64_t macType = access->GetMacType(Handle);
    *Supported = true;
    for (uint32_t i = 0; i < WyxFlashSupportTableRowCount; i++) {
        if (WyxMatchesSupportRow(WyxFlashSupportTable[i], vendor.DeviceId, macType)) {
            *Supported = false;
            status = WyxMakeStatus(WYX_CODE_OPROM_AREA_UNSUPPORTED);
            break;
        }
    }
    bool areaUsable = WyxIsFlashEnabled(Handle);
    if (areaUsable && KepMacTypeHasFacts(macType, KEP_MAC_FACT_OPROM_AREA_WORD_05)) {
        uint16_t word5 = 0;
        if (!WyxReadDeviceWord(Handle, 5, &word5)) {
            word5 = 0;
        }
        areaUsable = word5 != 0xFFFF;
    }
    if (!areaUsable) {
        *Supported = false;
        return WyxMakeStatus(WYX_CODE_OPROM_AREA_UNSUPPORTED);
    }
    uint32_t size = 0;
    if (access->GetFlashSize(Handle, &size) == KEP_SUCCESS && size != 0) {
        return status;
    }
    *Supported = false;
    return WyxMakeStatus(WYX_CODE_FLASH_UNSUPPORTED);
}

KEP_STATUS WyxIsLomBitSetInImage(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t WordCount, bool *IsSet)
{
    if (Image == nullptr || IsSet == nullptr || WordCount < 17) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint64_t macType = _WyxAccess()->GetMacType(Handle);
    bool family14 = WyxGetMacFamily(Handle) == WYX_MAC_FAMILY_10G;
    if (KepMacTypeHasFacts(macType, KEP_MAC_FACT_LOM_WORD_10) || family14) {
        *IsSet = !(family14 && Image[0x10] == 0xFFFF) && (Image[0x10] & 0x0800) != 0;
    } else {
        *IsSet = (Image[3] & 0x0800) != 0;
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetOpRomStart(KEP_ADAPTER_HANDLE Handle, uint32_t *Start)
{
    if (Start == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Start = 0;
    bool supported = false;
    if (WyxGetFlashSupportInformation(Handle, &supported) != KEP_SUCCESS || !supported) {
        return WyxMakeStatus(WYX_CODE_OPROM_AREA_UNSUPPORTED);
    }
    const WYX_ACCESS *access = _WyxAccess();
    uint8_t rule = KepGetMacTypeFacts(access->GetMacType(Handle))->OpRomStart;
    uint16_t word = 0;
    if (rule == KEP_OPROM_START_FIXED) {
        *Start = 0x2000;
    } else if (rule == KEP_OPROM_START_WORD_4A || rule == KEP_OPROM_START_WORD_05) {
        if (!WyxReadDeviceWord(Handle, rule == KEP_OPROM_START_WORD_4A ? 0x4A : 5, &word)) {
            return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
        }
        *Start = WyxPointerRule(word);
    } else if (rule == KEP_OPROM_START_BANKED_WORD_44) {
        uint16_t word0 = 0;
        uint32_t moduleSize = 0;
        if (!WyxReadDeviceWord(Handle, 0, &word0) ||
            access->GetFlashModuleSize(Handle, WYX_OPROM_FLASH_MODULE, &moduleSize) != KEP_SUCCESS ||
            !WyxReadDeviceWord(Handle, 0x44, &word)) {
            return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
        }
        // Bit 3 of word 0: the option ROM of the second bank.
        *Start = WyxPointerRule(word) + ((word0 & 0x8) ? moduleSize : 0);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetMaximumOpRomSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t start = 0;
    KEP_STATUS status = WyxGetOpRomStart(Handle, &start);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const WYX_ACCESS *access = _WyxAccess();
    const KEP_STATUS failed = WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
    uint32_t flash = 0;
    if (access->GetFlashSize(Handle, &flash) != KEP_SUCCESS || flash == 0) {
        return failed;
    }
    const KEP_MAC_TYPE_FACTS *facts = KepGetMacTypeFacts(access->GetMacType(Handle));
    bool identified = false;
    uint32_t part = 0;
    if (access->GetIdentifiedFlashPart(Handle, &identified, &part) == KEP_SUCCESS && identified &&
        !WyxAdjustForIdentifiedPart(Handle, facts->PartAdjust, part, &flash)) {
        return failed;
    }
    uint32_t size = 0;
    if (facts->OpRomSize == KEP_OPROM_SIZE_FLASH_MODULE) {
        if (access->GetFlashModuleSize(Handle, WYX_OPROM_FLASH_MODULE, &size) != KEP_SUCCESS) {
            return failed;
        }
    } else {
        // A start at or past the flash end (from a damaged NVM word) leaves no room.
        size = start < flash ? flash - start : 0;
    }
    if ((facts->Flags & KEP_MAC_FACT_OPROM_CAP_512K) != 0) {
        size = size < 0x80000 ? size : 0x80000;
    }
    if (facts->OpRomSize == KEP_OPROM_SIZE_WORD_41) {
        uint16_t word = 0;
        if (!WyxReadDeviceWord(Handle, 0x41, &word)) {
            return failed;
        }
        size = (uint32_t)word * 4096u;
    }
    if ((facts->Flags & KEP_MAC_FACT_OPROM_WORD_10_OFF) != 0) {
        uint16_t word = 0;
        if (WyxReadDeviceWord(Handle, 0x10, &word) && word == 0x8002) {
            size = 0;
        }
    }
    *Size = size;
    return KEP_SUCCESS;
}

KEP_STATUS WyxWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Size, uint32_t Flags,
                                KEP_PROGRESS_CALLBACK Progress)
{
    if (Handle == nullptr || Image == nullptr || Progress == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    uint8_t rule = KepGetMacTypeFacts(access->GetMacType(Handle))->OpRomWrite;
    KEP_STATUS status;
    if (rule == KEP_OPROM_WRITE_REGION) {
        uint32_t start = 0;
        uint32_t maximum = 0;
        if ((status = WyxGetOpRomStart(Handle, &start)) != KEP_SUCCESS ||
            (status = WyxGetMaximumOpRomSize(Handle, &maximum)) != KEP_SUCCESS) {
            return status;
        }
        // An image larger than the area would overwrite what follows it.
        if (Size > maximum) {
            return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
        }
        if (access->EraseFlashRegion(Handle, start, maximum) != KEP_SUCCESS ||
            access->WriteFlashRegion(Handle, Image, Size, start, Progress) != KEP_SUCCESS) {
            return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
        }
        return KEP_SUCCESS;
    }
    if (rule == KEP_OPROM_WRITE_MODULE) {
        if ((status = access->UpdateFlashModule(Handle, WYX_OPROM_FLASH_MODULE, Image, Size)) != KEP_SUCCESS) {
            return WyxFlashFailure(status);
        }
        Progress(100);
        return KEP_SUCCESS;
    }
    if (rule == KEP_OPROM_WRITE_MODULE_OEM_POST) {
        Progress(0);
        if ((status = access->UpdateFlashModule(Handle, WYX_OPROM_FLASH_MODULE, Image, Size)) != KEP_SUCCESS) {
            return WyxFlashFailure(status);
        }
        Progress(50);
        Progress(100);
        (void)access->RunOemPostUpdate(Handle);
        return KEP_SUCCESS;
    }
    if (rule == KEP_OPROM_WRITE_MODULE_EX) {
        Progress(0);
        status = access->UpdateFlashModuleEx(Handle, WYX_OPROM_FLASH_MODULE, Image, Size, Flags);
        if (status != KEP_SUCCESS) {
            return WyxFlashFailure(status);
        }
        Progress(100);
        return KEP_SUCCESS;
    }
    if (access->EraseFlashImage(Handle) != KEP_SUCCESS ||
        access->WriteFlashImage(Handle, Image, Size, Progress) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxWriteFlashImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Size,
                              KEP_PROGRESS_CALLBACK Progress)
{
    return WyxWriteFlashImageEx(Handle, Image, Size, WYX_FLASH_WRITE_DEFAULT_FLAGS, Progress);
}

KEP_STATUS WyxReadOpRomByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    if (Handle == nullptr || Value == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t start = 0;
    KEP_STATUS status = WyxGetOpRomStart(Handle, &start);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxAccess()->ReadFlash8(Handle, start + Offset, Value);
}

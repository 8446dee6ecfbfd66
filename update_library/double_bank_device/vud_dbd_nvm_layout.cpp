// Banks of the two-bank modules (option ROM, netlist, NVM) in the device or
// in an image: each module has a pointer word, a size word and a bank bit
// in shadow-RAM control word 0.
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_image_access.h"
#include "vud_nvm_layout.h"

namespace {

constexpr uint32_t kBankUnit = 4096;

typedef struct {
    uint32_t Module;
    VUD_NVM_MODULE_DESCRIPTOR Words;
} BANK_WORDS;

constexpr BANK_WORDS kBankWords[] = {
    {VUD_DBD_MODULE_OROM, {0x44, 0x45, 0x08}},
    {VUD_DBD_MODULE_NETLIST, {0x46, 0x47, 0x10}},
    {VUD_DBD_MODULE_NVM, {0x42, 0x43, 0x20}},
};

const VUD_NVM_MODULE_DESCRIPTOR *FindBankWords(uint32_t Module)
{
    for (const BANK_WORDS &row : kBankWords) {
        if (row.Module == Module) {
            return &row.Words;
        }
    }
    return nullptr;
}

uint32_t ReadWord(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint32_t Index, uint16_t *Value)
{
    uint32_t status = Image != nullptr ? _VudGetImageValue16(Image, Index, Value) : _VudReadEeprom16(Device, Index, Value);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR(Image != nullptr ? "_VudGetImageValue16" : "_VudReadEeprom16", status);
    }
    return status;
}

}  // namespace

uint32_t _VudDoubleBankDeviceGetNvmPointerFromBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                                     uint32_t *WordOffset)
{
    return _VudReadNvmPointerFromImage(Image, WordIndex, WordOffset);
}

uint32_t _VudDoubleBankDeviceReadShadowRamPointer(VUD_DEVICE *Device, uint32_t WordIndex, uint32_t *WordOffset)
{
    return _VudReadShadowRamPointer(Device, WordIndex, WordOffset);
}

uint32_t _VudDoubleBankDeviceGetModuleWords(uint32_t Module, VUD_NVM_MODULE_DESCRIPTOR *Words)
{
    const VUD_NVM_MODULE_DESCRIPTOR *words = FindBankWords(Module);
    if (words == nullptr || Words == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Words = *words;
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceGetModuleOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint32_t Module,
                                             uint32_t *Active, uint32_t *Other)
{
    const VUD_NVM_MODULE_DESCRIPTOR *words = FindBankWords(Module);
    if (words == nullptr || Active == nullptr || (Device == nullptr && Image == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t control = 0;
    uint16_t size = 0;
    uint32_t pointer = 0;
    uint32_t status = ReadWord(Device, Image, VUD_DBD_CONTROL_WORD, &control);
    if (status != VUD_SUCCESS) {
        return status;
    }
    status = Image != nullptr ? _VudDoubleBankDeviceGetNvmPointerFromBuffer(Image, words->PointerWord, &pointer)
                              : _VudDoubleBankDeviceReadShadowRamPointer(Device, words->PointerWord, &pointer);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceReadShadowRamPointer", status);
        return status;
    }
    if ((status = ReadWord(Device, Image, words->SizeWord, &size)) != VUD_SUCCESS) {
        return status;
    }
    const uint32_t first = 2 * pointer;
    const uint32_t second = first + size * kBankUnit;
    const bool secondActive = (control & words->SecondBankMask) != 0;
    *Active = secondActive ? second : first;
    if (Other != nullptr) {
        *Other = secondActive ? first : second;
    }
    return VUD_SUCCESS;
}

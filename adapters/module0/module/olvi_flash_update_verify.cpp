// Verification of a written flash against an image on the integrated-NVM
// generations: the valid Shadow RAM bank (without the words and areas the
// device keeps for itself: MAC addresses, pointers, checksums and the
// like), then on MAC id 70 the option ROM and the firmware, on MAC id 72 the
// secured module, byte by byte.
#include <cstdint>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_i.h"
#include "olvi_image.h"

namespace {

constexpr uint32_t kPercent = 100;
constexpr uint16_t kBankValidMark = 1;   // bits 15-14 of the bank control word
constexpr uint32_t kBankMarkShift = 14;
constexpr uint32_t kImageBankMarkShift = 6;  // the same bits in the control word's high byte

struct WordRange {
    uint16_t First;
    uint16_t Last;
};

// Shadow RAM words the comparison skips.
constexpr WordRange kQ70SkippedWords[] = {
    {0x00, 0x02}, {0x0A, 0x0A}, {0x10, 0x12}, {0x30, 0x31}, {0x37, 0x37}, {0x3F, 0x41},
};
constexpr uint32_t kQ70SkippedBytes[] = {499, 504};
constexpr WordRange kQ71SkippedWords[] = {
    {0x00, 0x03}, {0x08, 0x09}, {0x0D, 0x0E}, {0x10, 0x12}, {0x17, 0x17}, {0x20, 0x20}, {0x22, 0x28},
    {0x2A, 0x2D}, {0x2F, 0x31}, {0x34, 0x35}, {0x37, 0x3A}, {0x3C, 0x3D}, {0x3F, 0x41}, {0x44, 0x48},
    {0x4A, 0x4A}, {0x50, 0x51},
};

void Report(KEP_PROGRESS_CALLBACK Progress, uint64_t Position, uint32_t Length)
{
    if (Progress != nullptr) {
        const uint64_t percent = Position * kPercent / Length;
        Progress(static_cast<uint32_t>(percent < kPercent ? percent : kPercent));
    }
}

void SetOut(uint32_t *Out, uint32_t Value)
{
    if (Out != nullptr) {
        *Out = Value;
    }
}

// The device's flash, read a dword at a time and handed out byte by byte.
class FlashBytes {
public:
    explicit FlashBytes(KEP_ADAPTER_HANDLE Handle) : m_handle(Handle) {}
    KEP_STATUS Byte(uint32_t Offset, uint8_t *Value)
    {
        const uint32_t aligned = Offset & ~3u;
        if (!m_valid || aligned != m_offset) {
            m_valid = false;
            KEP_STATUS status = KepReadFlash32(m_handle, aligned, &m_dword);
            if (status != KEP_SUCCESS) {
                return status;
            }
            m_offset = aligned;
            m_valid = true;
        }
        *Value = static_cast<uint8_t>(m_dword >> (8u * (Offset & 3u)));
        return KEP_SUCCESS;
    }

private:
    KEP_ADAPTER_HANDLE m_handle;
    bool m_valid = false;
    uint32_t m_offset = 0;
    uint32_t m_dword = 0;
};

// Compares Count flash bytes from FlashStart with the image's; a difference
// fails with Mismatch. Progress at flash offsets that are multiples of the
// step.
KEP_STATUS CompareModule(KEP_ADAPTER_HANDLE Handle, uint32_t FlashStart, const uint8_t *Image, uint32_t Count,
                         KEP_STATUS Mismatch, uint32_t Length, uint32_t *Out, KEP_PROGRESS_CALLBACK Progress)
{
    FlashBytes flash(Handle);
    for (uint32_t i = 0; i < Count; i++) {
        const uint32_t offset = FlashStart + i;
        uint8_t value = 0;
        if (flash.Byte(offset, &value) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash read error at offset 0x%x\n", offset);
            SetOut(Out, offset);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (value != Image[i]) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash verify error at offset 0x%x\n", offset);
            SetOut(Out, offset);
            return Mismatch;
        }
        if (offset % OLVI_VERIFY_PROGRESS_STEP == 0) {
            Report(Progress, offset, Length);
        }
    }
    return KEP_SUCCESS;
}

// The common checks of both verifications; the flash size on success.
KEP_STATUS CheckInputs(KEP_ADAPTER_HANDLE Handle, const void *Image, uint32_t Length, uint32_t *Out)
{
    SetOut(Out, 0);
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid Adapter Handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KepIsAdapterStructureValid(adapter, __FILE__, __LINE__)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid adapter structure\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Buffer is null pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // An image too short for the bank control byte cannot be compared either.
    if (Length == 0 || Length > flashSize || Length <= OLVI_IMAGE_BANK0_CONTROL_BYTE) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid buffer length\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

KEP_STATUS ReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value, uint32_t *Out)
{
    if (KepReadEeprom16(Handle, Word, Value) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash read error at offset 0x%x\n", Word);
        SetOut(Out, Word);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    return KEP_SUCCESS;
}

// What the Shadow RAM comparison leaves out.
struct SkipRules {
    const WordRange *Words;
    uint32_t WordCount;
    const uint32_t *Bytes;
    uint32_t ByteCount;
    uint16_t SkipArea;   // word 0x2F
    uint16_t AltMac;     // word 0x37
    bool FirmwareOwned;  // MAC id 72: also the words only its firmware writes
};

bool Skipped(const SkipRules &Rules, uint32_t Index)
{
    const uint32_t word = Index / 2u;
    // The firmware moves its module pointers when it takes a new image and
    // the image writer never writes them: they hold the device's own places
    // whatever the image says.
    if (Rules.FirmwareOwned && _KepOlviIsQ71FirmwareOwnedWord(word)) {
        return true;
    }
    for (uint32_t i = 0; i < Rules.WordCount; i++) {
        if (word >= Rules.Words[i].First && word <= Rules.Words[i].Last) {
            return true;
        }
    }
    for (uint32_t i = 0; i < Rules.ByteCount; i++) {
        if (Index == Rules.Bytes[i]) {
            return true;
        }
    }
    if (Rules.SkipArea != OLVI_POINTER_ERASED) {
        const uint32_t first = 2u * Rules.SkipArea;
        if (Index >= first && Index < first + OLVI_VERIFY_SKIP_AREA_BYTES) {
            return true;
        }
    }
    if (Rules.AltMac != OLVI_POINTER_ERASED) {
        const uint32_t first = 2u * Rules.AltMac;
        if (Index >= first && Index < first + OLVI_VERIFY_ALT_MAC_BYTES) {
            return true;
        }
    }
    return false;
}

KEP_STATUS VerifyShadowRam(KEP_ADAPTER_HANDLE Handle, bool Q71, const uint8_t *Image, uint32_t Length,
                           uint32_t *Out, KEP_PROGRESS_CALLBACK Progress)
{
    SkipRules rules = {};
    if (Q71) {
        rules.Words = kQ71SkippedWords;
        rules.WordCount = sizeof(kQ71SkippedWords) / sizeof(kQ71SkippedWords[0]);
        rules.FirmwareOwned = true;
    } else {
        rules.Words = kQ70SkippedWords;
        rules.WordCount = sizeof(kQ70SkippedWords) / sizeof(kQ70SkippedWords[0]);
        rules.Bytes = kQ70SkippedBytes;
        rules.ByteCount = sizeof(kQ70SkippedBytes) / sizeof(kQ70SkippedBytes[0]);
    }
    KEP_STATUS status = ReadWord(Handle, OLVI_VERIFY_WORD_SKIP_AREA, &rules.SkipArea, Out);
    if (status == KEP_SUCCESS) {
        status = ReadWord(Handle, OLVI_VERIFY_WORD_ALT_MAC, &rules.AltMac, Out);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t moduleSize = 0;
    status = KepGetFlashModuleSize(Handle, OLVI_MODULE_SHADOW_RAM, &moduleSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, Q71 ? "Error reading flash Shadow Ram module siz\n"
                                                   : "Error reading flash Shadow Ram module size\n");
        return status;
    }
    uint16_t control = 0;
    if (KepReadFlash16(Handle, 2u * OLVI_WORD_BANK_CONTROL, &control) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash read error at offset 0x%x\n", OLVI_VERIFY_BANK_CONTROL_OFFSET);
        SetOut(Out, OLVI_VERIFY_BANK_CONTROL_OFFSET);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    const uint32_t deviceBank = (control >> kBankMarkShift) == kBankValidMark ? 0 : moduleSize;
    const uint32_t imageBank =
        (Image[OLVI_IMAGE_BANK0_CONTROL_BYTE] >> kImageBankMarkShift) == kBankValidMark ? 0 : OLVI_SHADOW_RAM_BANK1_OFFSET;
    // The image must hold the bank it is compared by.
    if (static_cast<uint64_t>(imageBank) + moduleSize > Length) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid buffer length\n");
        return KEP_INVALID_PARAMETER;
    }
    FlashBytes flash(Handle);
    for (uint32_t i = 0; i < moduleSize; i++) {
        if (Skipped(rules, i)) {
            continue;
        }
        uint8_t value = 0;
        if (flash.Byte(deviceBank + i, &value) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash read error at offset 0x%x\n", deviceBank + i);
            SetOut(Out, deviceBank + i);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (value != Image[imageBank + i]) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash verify error at offset 0x%x\n", deviceBank + i);
            SetOut(Out, deviceBank + i);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (i % OLVI_VERIFY_PROGRESS_STEP == 0) {
            Report(Progress, i, Length);
        }
    }
    return KEP_SUCCESS;
}

// A device pointer word, decoded; an erased word fails.
KEP_STATUS ReadDevicePointer(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t *Offset, uint32_t *Out)
{
    uint16_t pointer = 0;
    if (KepReadEeprom16(Handle, Word, &pointer) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Eeprom read error at offset 0x%x\n", Word);
        SetOut(Out, Word);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (pointer == OLVI_POINTER_ERASED) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Shadow RAM FW pointer corrupted!\n");
        SetOut(Out, Word);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Offset = _KepOlviDecodeFlashModulePointer(pointer);
    return KEP_SUCCESS;
}

KEP_STATUS VerifyOptionRom(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length, uint32_t *Out,
                           KEP_PROGRESS_CALLBACK Progress)
{
    uint32_t deviceSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, OLVI_MODULE_OPTION_ROM, &deviceSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading flash module size!\n");
        return status;
    }
    uint32_t imageSize = 0;
    status = KepGetFlashModuleSizeFromBuffer(Handle, OLVI_MODULE_OPTION_ROM, Image, Length, &imageSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading flash module size from buffer!\n");
        return status;
    }
    if (imageSize > Length || static_cast<uint64_t>(OLVI_OPTION_ROM_OFFSET) + imageSize > Length) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Option ROM in file has bigger size than buffer!\n");
        SetOut(Out, OLVI_OPTION_ROM_OFFSET);
        return KEP_INVALID_PARAMETER;
    }
    if (imageSize == 0) {
        return KEP_SUCCESS;
    }
    if (imageSize != deviceSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Option ROM in file has different size than Option ROM in NVM!\n");
        SetOut(Out, OLVI_OPTION_ROM_OFFSET);
        return KEP_INVALID_PARAMETER;
    }
    return CompareModule(Handle, OLVI_OPTION_ROM_OFFSET, Image + OLVI_OPTION_ROM_OFFSET, imageSize,
                         KEP_INVALID_PARAMETER, Length, Out, Progress);
}

KEP_STATUS VerifyFirmware(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length, uint32_t DeviceOffset,
                          uint32_t *Out, KEP_PROGRESS_CALLBACK Progress)
{
    const uint32_t imageOffset = _KepOlviDecodeFlashModulePointer(OlviImageWord(Image, OLVI_WORD_FIRMWARE_POINTER));
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, OLVI_MODULE_FIRMWARE, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading FLASH FW module size");
        return status;
    }
    uint32_t flashSize = 0;
    status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size == 0 || size > flashSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid FW module size\n");
        return KEP_INVALID_PARAMETER;
    }
    if (static_cast<uint64_t>(imageOffset) + size > Length) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "EMP image module exceeds buffer size\n");
        return KEP_INVALID_PARAMETER;
    }
    return CompareModule(Handle, DeviceOffset, Image + imageOffset, size, KEP_INVALID_PARAMETER, Length, Out,
                         Progress);
}

KEP_STATUS VerifySecuredModule(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length, uint32_t *Out,
                               KEP_PROGRESS_CALLBACK Progress)
{
    uint32_t deviceOffset = 0;
    KEP_STATUS status = KepGetFlashModuleOffset(Handle, OLVI_MODULE_SECURED, &deviceOffset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get flash module offset from NVM on platform.\n");
        return status;
    }
    uint32_t imageOffset = 0;
    status = _KepQ71GetModuleOffsetFromBuffer(Handle, OLVI_MODULE_SECURED, Image, Length, &imageOffset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get secured module offset from buffer.\n");
        return status;
    }
    uint32_t deviceSize = 0;
    status = KepGetFlashModuleSize(Handle, OLVI_MODULE_SECURED, &deviceSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading FLASH secured module size");
        return status;
    }
    uint32_t imageSize = 0;
    status = KepGetFlashModuleSizeFromBuffer(Handle, OLVI_MODULE_SECURED, Image, Length, &imageSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get secured module size from buffer.\n");
        return status;
    }
    if (deviceSize != imageSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE,
                      "Secured module in Platform NVM is defferent from the NVM on the file.\n");
        return KEP_INVALID_PARAMETER;
    }
    // The image must hold the module it is compared by.
    if (static_cast<uint64_t>(imageOffset) + imageSize > Length) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid buffer length\n");
        return KEP_INVALID_PARAMETER;
    }
    return CompareModule(Handle, deviceOffset, Image + imageOffset, imageSize, KEP_INVALID_PARAMETER, Length, Out,
                         Progress);
}

} // namespace

KEP_STATUS _KepQ70VerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t /*FlashOffset*/, void *Image, uint32_t Length,
                              uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = CheckInputs(Handle, Image, Length, MismatchOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *image = static_cast<uint8_t *>(Image);
    status = VerifyShadowRam(Handle, false, image, Length, MismatchOffset, Progress);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t freeArea = 0;
    uint32_t firmware = 0;
    status = ReadDevicePointer(Handle, OLVI_WORD_FREE_AREA_POINTER, &freeArea, MismatchOffset);
    if (status == KEP_SUCCESS) {
        status = ReadDevicePointer(Handle, OLVI_WORD_FIRMWARE_POINTER, &firmware, MismatchOffset);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (freeArea == OLVI_OPTION_ROM_OFFSET || firmware == OLVI_OPTION_ROM_OFFSET) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Option ROM not present in Flash ");
    } else {
        status = VerifyOptionRom(Handle, image, Length, MismatchOffset, Progress);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    status = VerifyFirmware(Handle, image, Length, firmware, MismatchOffset, Progress);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Progress != nullptr) {
        Progress(kPercent);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ71VerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t /*FlashOffset*/, void *Image, uint32_t Length,
                              uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = CheckInputs(Handle, Image, Length, MismatchOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *image = static_cast<uint8_t *>(Image);
    status = VerifyShadowRam(Handle, true, image, Length, MismatchOffset, Progress);
    if (status == KEP_SUCCESS) {
        status = VerifySecuredModule(Handle, image, Length, MismatchOffset, Progress);
    }
    if (status == KEP_SUCCESS && Progress != nullptr) {
        Progress(kPercent);
    }
    return status;
}

// Searches of the PFA (the TLV area of per-device data) in a buffer, in the
// device or in an image, and of the factory-settings TLVs, for the
// 100-gigabit family.
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kBlankFlashMode = 4;
// A pointer word counts as not set when it is 0 or its low 15 bits are all ones.
constexpr uint16_t kPointerLowBits = 0x7FFF;
constexpr uint16_t kPointerCountsSectors = 0x8000;
constexpr uint32_t kWordsPerSector = 2048;
constexpr uint32_t kBytesPerSector = 4096;
constexpr uint16_t kFactorySizeMask = 0x0FFF;
constexpr uint16_t kFactorySizeUnset = 0x0FFF;
// The factory-settings TLVs start this many words into the block.
constexpr uint32_t kFactoryTlvStart = 16;
// The first TLV of a PFA follows its length word.
constexpr uint32_t kFirstTlvIndex = 1;
constexpr uint16_t kPfaLengthUnset = 0xFFFF;

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerLowBits) != kPointerLowBits; }

// Messages of the device PFA readers, which differ per operation.
struct PfaMessages {
    const char *PointerUnreadable;
    const char *SizeUnreadable;  // null: the pointer message serves
    bool ReportPointerUnset;
};

// The PFA pointer, its length and its words, from an image or the device.
struct LoadedPfa {
    uint16_t Pointer = 0;
    uint16_t Length = 0;
    std::vector<uint16_t> Words;
};

KEP_STATUS LoadPfa(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t ImageWords, const PfaMessages &Texts,
                   bool WithWords, LoadedPfa *Pfa)
{
    if (_KepSivoReadShadowRamWord(Handle, SIVO_SR_WORD_PFA_POINTER, &Pfa->Pointer, Image, ImageWords) !=
        KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", Texts.PointerUnreadable);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (!PointerIsSet(Pfa->Pointer)) {
        if (Texts.ReportPointerUnset) {
            KepDebugPrint(kSivoModuleLog, "ERROR: PFA pointer is not set\n");
        }
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (_KepSivoReadShadowRamWord(Handle, Pfa->Pointer, &Pfa->Length, Image, ImageWords) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", Texts.SizeUnreadable ? Texts.SizeUnreadable : Texts.PointerUnreadable);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (Pfa->Length == 0 || Pfa->Length == kPfaLengthUnset) {
        KepDebugPrint(kSivoModuleLog, "ERROR: PFA size is not set\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || Pfa->Length > adapter->EepromInfo.SizeInWords) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid PFA size value.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (!WithWords) {
        return KEP_SUCCESS;
    }
    Pfa->Words.assign(Pfa->Length, 0);
    if (Image == nullptr && KepGetFlashMode(Handle) != kBlankFlashMode) {
        return KepReadEepromBuffer16(Handle, Pfa->Pointer, Pfa->Length, Pfa->Words.data());
    }
    for (uint32_t i = 0; i < Pfa->Length; i++) {
        KEP_STATUS status = _KepSivoReadShadowRamWord(Handle, Pfa->Pointer + i, &Pfa->Words[i], Image, ImageWords);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoFindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint16_t *Pfa,
                                                 uint16_t WordCount, uint32_t *Offset)
{
    (void)Handle;
    KepDebugPrint(kSivoModuleLog, "Entering %s SubmoduleId %X.\n", "_KepSivoFindPfaSubmoduleOffsetInBuffer", Type);
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Offset = 0;
    if (Pfa == nullptr || WordCount == 0) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t index = kFirstTlvIndex; index + 1 < WordCount;) {
        const uint32_t length = Pfa[index + 1];
        if (Pfa[index] == Type) {
            if (index + 2 + length > WordCount) {
                return KEP_STATUS_EEPROM_IMAGE_BAD;
            }
            *Offset = index + 2;
            return KEP_SUCCESS;
        }
        index += 2 + length;
    }
    return KEP_STATUS_EEPROM_IMAGE_BAD;
}

KEP_STATUS _KepSivoFindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint16_t *Pfa,
                                           uint16_t WordCount, void *Data, void *Length)
{
    if (Type == SIVO_PFA_TLV_NONE) {
        KepDebugPrint(kSivoModuleLog, "Invalid argument\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Pfa == nullptr || WordCount == 0) {
        KepDebugPrint(kSivoModuleLog, "PFA buffer not provided\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepSivoFindPfaSubmoduleOffsetInBuffer(Handle, Type, Pfa, WordCount, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (offset >= 1 && offset <= static_cast<uint32_t>(WordCount) - 1) {
        if (Data != nullptr) {
            *static_cast<uint16_t **>(Data) = Pfa + offset;
        }
        *static_cast<uint16_t *>(Length) = Pfa[offset - 1];
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoFindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image, uint32_t WordCount,
                                         uint32_t *Offset)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q \n");
        return status;
    }
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, false, &taken);
    if (status == KEP_SUCCESS) {
        LoadedPfa pfa;
        status = LoadPfa(Handle, static_cast<const uint16_t *>(Image), WordCount,
                         {"Can't read PFA offset from device.\n", nullptr, true}, true, &pfa);
        uint32_t dataOffset = 0;
        if (status == KEP_SUCCESS) {
            status = KepFindPfaSubmoduleOffsetInBuffer(Handle, static_cast<uint16_t>(Type), pfa.Words.data(),
                                                       pfa.Length, &dataOffset);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "There is no such section in PFA. \n");
            } else {
                *Offset = pfa.Pointer + dataOffset;
            }
        }
        _KepSivoGiveFlashOwnership(Handle, taken);
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoGetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image, uint32_t WordCount,
                                      uint32_t *Length)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    KEP_STATUS status = KepFindPfaSubmoduleOffset(Handle, Type, Image, WordCount, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    status = _KepSivoReadShadowRamWord(Handle, offset - 1, &length, static_cast<const uint16_t *>(Image), WordCount);
    if (status == KEP_SUCCESS) {
        *Length = length;
    }
    return status;
}

KEP_STATUS _KepSivoReadPfa(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint16_t *Length,
                          uint16_t *Words)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    LoadedPfa pfa;
    KEP_STATUS status = LoadPfa(Handle, Image, WordCount, {"Can't read PFA offset\n", nullptr, false},
                                Words != nullptr, &pfa);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Length = pfa.Length;
    for (uint32_t i = 0; Words != nullptr && i < pfa.Length; i++) {
        Words[i] = pfa.Words[i];
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetPfaSubmoduleList(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                      uint32_t *Count, uint32_t *Types)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    LoadedPfa pfa;
    KEP_STATUS status =
        LoadPfa(Handle, Image, WordCount,
                {"ERROR: Can't read PFA offset from device\n", "ERROR: Can't read PFA size from device\n", false},
                true, &pfa);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t found = 0;
    for (uint32_t index = kFirstTlvIndex; index + 1 < pfa.Length; index += 2 + pfa.Words[index + 1]) {
        if (Types != nullptr) {
            Types[found] = pfa.Words[index];
        }
        found++;
    }
    *Count = found;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoFindFactorySettingsTlvOffset(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint32_t *Offset)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q.\n");
        return status;
    }
    bool taken = false;
    if (!hw->flash_owned) {
        status = KepAcquireFlashOwnership(Handle, false);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire flash ownership.\n");
            (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
            return status;
        }
        taken = true;
    }
    uint16_t pointer = 0;
    uint16_t sizeWord = 0;
    if (KepReadEeprom16(Handle, SIVO_SR_WORD_FACTORY_POINTER, &pointer) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Can't read offset of Factory Settings.\n");
        status = KEP_STATUS_EEPROM_READ_FAILED;
    } else if (!PointerIsSet(pointer)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Factory Settings pointer is not set.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    } else if (KepReadEeprom16(Handle, SIVO_SR_WORD_FACTORY_SIZE, &sizeWord) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Can't read size of Factory Settings.\n");
        status = KEP_STATUS_EEPROM_READ_FAILED;
    } else if ((sizeWord & kFactorySizeMask) == 0 || (sizeWord & kFactorySizeMask) == kFactorySizeUnset) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Factory Settings size is not set.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    } else {
        const uint32_t sectors = sizeWord & kFactorySizeMask;
        const uint32_t block = (pointer & kPointerCountsSectors) ? (pointer & kPointerLowBits) * kWordsPerSector
                                                                 : pointer;
        std::vector<uint16_t> words(sectors * kWordsPerSector);
        std::vector<uint8_t> bytes(sectors * kBytesPerSector);
        status = _KepSivoReadFlashBuffer(Handle, 2 * block, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (status == KEP_SUCCESS) {
            for (size_t i = 0; i < words.size(); i++) {
                words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            }
            uint32_t dataOffset = 0;
            const uint16_t count = static_cast<uint16_t>(sectors * kWordsPerSector - kFactoryTlvStart);
            status = _KepSivoFindPfaSubmoduleOffsetInBuffer(Handle, Type, words.data() + kFactoryTlvStart, count,
                                                            &dataOffset);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: In PFA of Factory Settings there is no TLV with id: 0x%X.\n",
                              Type);
            } else {
                *Offset = block + kFactoryTlvStart + dataOffset;
            }
        }
    }
    if (taken) {
        KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
        (void)KepReleaseFlashOwnership(Handle);
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoSaveFactorySettings(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Ownership is taken here whether or not the adapter holds it already.
    return _KepSivoUnderToolsQueue(Handle, [&] {
        KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
        if (status == KEP_SUCCESS) {
            if (sivo_nvm_save_factory_settings(hw) != SIVO_SUCCESS) {
                status = KEP_STATUS_ADMINQ_SEND_FAILED;
            }
            (void)KepReleaseFlashOwnership(Handle);
        }
        return status;
    });
}

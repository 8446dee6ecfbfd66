// Identity and version texts that the 100-gigabit family reads from the
// shadow RAM and the netlist module: the ETrack ID, the part number, the NVM
// and map versions, the netlist version and the port index.
#include <cstdio>
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kVersionTextSize = 64;
constexpr uint32_t kNetlistModule = 13;
// Byte offsets of the version words in a bank's shadow-RAM copy.
constexpr uint32_t kBankNvmVersionByte = 2 * SIVO_SR_WORD_NVM_VERSION;
constexpr uint32_t kBankMapVersionByte = 2 * SIVO_SR_WORD_MAP_VERSION;
// Netlist module: node count in bits 9-0 of word 3.
constexpr uint32_t kNetlistNodeCountWord = 3;
constexpr uint16_t kNetlistNodeCountMask = 0x3FF;
constexpr uint32_t kNetlistLastVersionWord = 53;

uint32_t Word32(const std::vector<uint16_t> &Words, uint32_t High, uint32_t Low)
{
    return (static_cast<uint32_t>(Words[High]) << 16) | Words[Low];
}

} // namespace

KEP_STATUS _KepSivoReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoReadETrackId");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid HW pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    if (ETrackId == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        if (sivo_read_sr_word_in_nvm_bank(hw, SIVO_ACTIVE_FLASH_BANK, SIVO_SR_WORD_ETRACK_LOW, &low) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read ETrack low from NVM bank.\n");
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (sivo_read_sr_word_in_nvm_bank(hw, SIVO_ACTIVE_FLASH_BANK, SIVO_SR_WORD_ETRACK_HIGH, &high) !=
            SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read ETrack high from NVM bank.\n");
            return KEP_STATUS_FLASH_READ_FAILED;
        }
    } else {
        KEP_STATUS status = KepReadEeprom16(Handle, SIVO_SR_WORD_ETRACK_LOW, &low);
        if (status == KEP_SUCCESS) {
            status = KepReadEeprom16(Handle, SIVO_SR_WORD_ETRACK_HIGH, &high);
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Read of ETrack from EEPROM failed.\n");
            return status;
        }
    }
    *ETrackId = (static_cast<uint32_t>(high) << 16) | low;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId)
{
    KEP_STATUS status = KepWriteEeprom16(Handle, SIVO_SR_WORD_ETRACK_LOW, static_cast<uint16_t>(ETrackId));
    if (status == KEP_SUCCESS) {
        status = KepWriteEeprom16(Handle, SIVO_SR_WORD_ETRACK_HIGH, static_cast<uint16_t>(ETrackId >> 16));
    }
    if (status == KEP_SUCCESS) {
        status = KepUpdateEepromChecksum(Handle);
    }
    return status;
}

KEP_STATUS _KepSivoReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t *Size)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr || Size == nullptr || *Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        if (sivo_read_pba_string(hw, reinterpret_cast<uint8_t *>(Text), *Size) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Part Number string.\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetNvmVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                               char *Text)
{
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t nvm = 0;
    uint16_t map = 0;
    KEP_STATUS status;
    if (Image == nullptr && _KepSivoIsFwRecoveryMode(Handle)) {
        uint32_t bank = 0;
        status = _KepSivoGetShadowRamValidBankOffset(Handle, &bank);
        if (status == KEP_SUCCESS) {
            status = _KepSivoReadFlash16(Handle, bank + kBankNvmVersionByte, &nvm);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Read of NVM version from FLASH failed.\n");
            }
        }
        if (status == KEP_SUCCESS) {
            status = _KepSivoReadFlash16(Handle, bank + kBankMapVersionByte, &map);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Read of NVM Map version from FLASH failed.\n");
            }
        }
    } else {
        status = _KepSivoReadShadowRamWord(Handle, SIVO_SR_WORD_NVM_VERSION, &nvm, Image, WordCount);
        if (status == KEP_SUCCESS) {
            status = _KepSivoReadShadowRamWord(Handle, SIVO_SR_WORD_MAP_VERSION, &map, Image, WordCount);
        }
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    snprintf(Text, kVersionTextSize, "%.1X.%02X MAP%.1X.%02X", (nvm >> 12) & 0xF, nvm & 0xFF, (map >> 12) & 0xF,
             map & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] { return _KepSivoGetNvmVersionStringFromImage(Handle, nullptr, 0, Text); });
}

KEP_STATUS _KepSivoGetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageSize, void *Text)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->old_fw) {
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    std::vector<uint16_t> words;
    if (Image != nullptr) {
        void *start = nullptr;
        uint32_t size = 0;
        KEP_STATUS status = _KepSivoGetModuleFromComboImage(Handle, kNetlistModule, Image, ImageSize, &start, &size);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint8_t *bytes = static_cast<const uint8_t *>(start);
        words.resize(size / 2);
        for (size_t i = 0; i < words.size(); i++) {
            words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
    } else {
        uint32_t flashSize = 0;
        uint32_t moduleSize = 0;
        KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read flash size\n");
            return status;
        }
        status = _KepSivoGetFlashModuleSize(Handle, kNetlistModule, &moduleSize);
        if (status != KEP_SUCCESS || flashSize < moduleSize) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Netlist module size.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        std::vector<uint8_t> bytes(moduleSize);
        status = _KepSivoReadFlashModule(Handle, kNetlistModule, 0, bytes.data(), moduleSize);
        if (status != KEP_SUCCESS) {
            return status;
        }
        words.resize(moduleSize / 2);
        for (size_t i = 0; i < words.size(); i++) {
            words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
    }
    if (words.size() <= kNetlistNodeCountWord) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    const uint32_t m = 2u * (words[kNetlistNodeCountWord] & kNetlistNodeCountMask);
    if (2 * (m + kNetlistLastVersionWord) >= 2 * words.size()) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    snprintf(static_cast<char *>(Text), kVersionTextSize, "%X.%X.%X-%X.%X.%X.%X", Word32(words, m + 9, m + 8),
             Word32(words, m + 11, m + 10), words[m + 13], words[m + 12], Word32(words, m + 15, m + 14),
             words[m + 53], Word32(words, m + 31, m + 30));
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Value, uint32_t *Index)
{
    (void)Handle;
    if (Index == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Index = Value;
    return KEP_SUCCESS;
}

// The NVM version words collected into one record: the NVM version, the
// further version words, the ETrack identifier, the PHY firmware version,
// the option ROM's version and the OEM product version.
#include <cstring>

#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint16_t kNoWord = 0xFFFFu;
constexpr uint16_t kOromVersionW1 = 0x84u; // from the option-ROM block
constexpr uint16_t kOromVersionW2 = 0x83u;
constexpr uint16_t kOemBlockType = 3u;
constexpr uint16_t kOemBlockRevisionMask = 0xFu;

bool ReadWord(tesk_hw *hw, uint16_t offset, uint16_t *word) { return tesk_read_eeprom(hw, offset, word) == TESK_SUCCESS; }

bool ValidPointer(uint16_t pointer) { return pointer != 0 && pointer != kNoWord; }

// Neither word erased and not both zero.
bool VersionPair(uint16_t a, uint16_t b) { return a != kNoWord && b != kNoWord && !(a == 0 && b == 0); }

bool WideMinor(tesk_mac_type type) { return type == tesk_mac_J21 || type == tesk_mac_J46; }

bool ShadowRamGeneration(tesk_mac_type type)
{
    return type == tesk_mac_J46 || type == tesk_mac_J47 || type == tesk_mac_J47EM_x || type == tesk_mac_J47EM_a ||
           type == tesk_mac_J63;
}

void NvmVersionWord(tesk_hw *hw, tesk_nvm_version *nvm_ver)
{
    const tesk_mac_type type = hw->mac.type;
    if (!WideMinor(type) && !(ShadowRamGeneration(type) && type != tesk_mac_J46)) {
        return;
    }
    const uint16_t offset = type == tesk_mac_J21 ? TESK_NVM_VERSION_J21 : TESK_NVM_VERSION_WORD;
    uint16_t word = 0;
    if (!ReadWord(hw, offset, &word)) {
        nvm_ver->nvm_major = 0xF;
        nvm_ver->nvm_minor = 0xFF;
        nvm_ver->nvm_id = 0xF;
        return;
    }
    nvm_ver->nvm_major = static_cast<uint8_t>(word >> 12);
    if (WideMinor(type)) {
        nvm_ver->nvm_minor = static_cast<uint16_t>((word >> 4) & 0xFFu);
        nvm_ver->nvm_id = static_cast<uint8_t>(word & 0xFu);
    } else {
        nvm_ver->nvm_minor = static_cast<uint16_t>(word & 0xFFu);
    }
}
} // namespace

void tesk_get_etrack_words(tesk_hw *hw, tesk_nvm_version *nvm_ver)
{
    uint16_t low = 0;
    if (!ReadWord(hw, TESK_ETRACK_LOW, &low)) {
        low = kNoWord;
    }
    uint16_t high = 0;
    if (!ReadWord(hw, TESK_ETRACK_HIGH, &high)) {
        nvm_ver->etk_id = 0xFFFF0000u | low;
    } else if ((high & 0x8000u) != 0) {
        nvm_ver->etk_id = static_cast<uint32_t>(high) << 16 | low;
    } else {
        nvm_ver->etk_id = static_cast<uint32_t>(low) << 16 | high;
    }
}

void tesk_get_orom_version_words(tesk_hw *hw, tesk_nvm_version *nvm_ver)
{
    nvm_ver->or_valid = false;
    uint16_t pointer = 0;
    if (!ReadWord(hw, TESK_OROM_BLOCK_PTR, &pointer) || !ValidPointer(pointer)) {
        return;
    }
    uint16_t w1 = 0;
    uint16_t w2 = 0;
    if (!ReadWord(hw, static_cast<uint16_t>(pointer + kOromVersionW1), &w1) ||
        !ReadWord(hw, static_cast<uint16_t>(pointer + kOromVersionW2), &w2) || !VersionPair(w1, w2)) {
        return;
    }
    nvm_ver->or_valid = true;
    nvm_ver->or_major = static_cast<uint8_t>(w2 >> 8);
    nvm_ver->or_build = static_cast<uint16_t>(((w2 << 8) | (w1 >> 8)) & 0xFFFFu);
    nvm_ver->or_patch = static_cast<uint8_t>(w1 & 0xFFu);
}

void tesk_get_oem_version_words(tesk_hw *hw, tesk_nvm_version *nvm_ver)
{
    nvm_ver->oem_valid = false;
    uint16_t pointer = 0;
    uint16_t type = 0;
    uint16_t revision = 0;
    if (!ReadWord(hw, TESK_OEM_PRODUCT_VERSION_PTR, &pointer) || !ValidPointer(pointer) ||
        !ReadWord(hw, pointer, &type) || !ReadWord(hw, static_cast<uint16_t>(pointer + 1), &revision) ||
        type != kOemBlockType || (revision & kOemBlockRevisionMask) != 0) {
        return;
    }
    uint16_t version = 0;
    uint16_t release = 0;
    if (!ReadWord(hw, static_cast<uint16_t>(pointer + 2), &version) ||
        !ReadWord(hw, static_cast<uint16_t>(pointer + 3), &release) || !VersionPair(version, release)) {
        return;
    }
    nvm_ver->oem_major = static_cast<uint8_t>(version >> 8);
    nvm_ver->oem_minor = static_cast<uint8_t>(version & 0xFFu);
    nvm_ver->oem_release = release;
    nvm_ver->oem_valid = true;
}

void tesk_get_nvm_version(tesk_hw *hw, tesk_nvm_version *nvm_ver)
{
    TESK_DEBUG_ENTER();
    std::memset(nvm_ver, 0, sizeof *nvm_ver);
    NvmVersionWord(hw, nvm_ver);
    uint16_t word = 0;
    if (ShadowRamGeneration(hw->mac.type)) {
        if (ReadWord(hw, TESK_NVM_VERSION_19, &word)) {
            nvm_ver->word19_major = static_cast<uint8_t>(word >> 12);
            nvm_ver->word19_minor = static_cast<uint16_t>((word >> 4) & 0xFFu);
            nvm_ver->word19_patch = static_cast<uint8_t>(word & 0xFu);
        } else {
            nvm_ver->word19_major = 0xF;
            nvm_ver->word19_minor = 0xFF;
            nvm_ver->word19_patch = 0xF;
        }
    }
    tesk_get_etrack_words(hw, nvm_ver);
    if (ReadWord(hw, TESK_NVM_VERSION_29, &word)) {
        nvm_ver->word29_high = static_cast<uint8_t>(word >> 12);
        nvm_ver->word29_low = static_cast<uint8_t>(word & 0xFu);
    } else {
        nvm_ver->word29_high = 0xF;
        nvm_ver->word29_low = 0xF;
    }
    nvm_ver->word2a = ReadWord(hw, TESK_NVM_VERSION_2A, &word) ? word : kNoWord;
    uint16_t phy_version = 0;
    if (tesk_get_phy_firmware_version(hw, &phy_version) == TESK_SUCCESS) {
        nvm_ver->phy_fw_maj = static_cast<uint8_t>(phy_version >> 8);
        nvm_ver->phy_fw_min = static_cast<uint8_t>(phy_version & 0xFFu);
    } else {
        nvm_ver->phy_fw_maj = 0xFF;
        nvm_ver->phy_fw_min = 0xFF;
    }
    tesk_get_orom_version_words(hw, nvm_ver);
}

// The LOM chipsets' NVM operations: the parameters from the flash
// controller (or the MAC strap register), the lock that is none, word reads
// from the valid bank through the shadow RAM, writes into the shadow RAM,
// the checksum check with the repair of the checksum-valid bit and the
// default ID-LED word.
#include "fumo_lom_flash_i.h"
#include "fumo_lom_nvm.h"

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace fumo_lom {

void ResetShadowRam(fumo_hw *hw)
{
    for (fumo_shadow_ram &entry : hw->dev_spec.rux8lan.shadow_ram) {
        entry.value = 0xFFFF;
        entry.modified = 0;
    }
}

bool InBounds(const fumo_hw *hw, uint16_t offset, uint16_t words)
{
    return offset < hw->nvm.word_size && hw->nvm.word_size - offset >= words && words != 0;
}

} // namespace fumo_lom

namespace {

using namespace fumo_lom;

void OutOfBounds(const char *caller) { KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: nvm parameter(s) out of bounds\n", caller); }

void ReadError(const char *caller, int32_t status)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM read error: %d\n", caller, status);
}

// The word offset of the valid bank (bank 0 when none is found).
uint32_t ValidBankOffset(fumo_hw *hw, const char *caller)
{
    uint32_t bank = 0;
    if (fumo_valid_nvm_bank_detect_rux8lan(hw, &bank) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not detect valid bank, assuming bank 0\n", caller);
        bank = 0;
    }
    return bank != 0 ? hw->nvm.flash_bank_size : 0u;
}

void Acquire(fumo_hw *hw)
{
    if (hw->nvm.ops.acquire != nullptr) {
        static_cast<void>(hw->nvm.ops.acquire(hw));
    }
}

void Release(fumo_hw *hw)
{
    if (hw->nvm.ops.release != nullptr) {
        hw->nvm.ops.release(hw);
    }
}

// A read through the shadow RAM: the bounds checked, the NVM taken, Words
// read by ReadWords from the valid bank (its word offset and the shadow RAM
// given), the NVM released and a failure reported under the caller's name.
template <typename ReadWords>
int32_t ReadThroughShadow(fumo_hw *hw, uint16_t offset, uint16_t words, const uint16_t *data, const char *caller,
                          ReadWords readWords)
{
    if (data == nullptr || !InBounds(hw, offset, words)) {
        OutOfBounds(caller);
        ReadError(caller, FUMO_ERR_NVM);
        return FUMO_ERR_NVM;
    }
    Acquire(hw);
    const uint32_t bankOffset = ValidBankOffset(hw, caller);
    const int32_t status = readWords(bankOffset, hw->dev_spec.rux8lan.shadow_ram);
    Release(hw);
    if (status != FUMO_SUCCESS) {
        ReadError(caller, status);
    }
    return status;
}

} // namespace

int32_t fumo_init_nvm_params_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part &nvm = hw->nvm;
    nvm.type = FUMO_LOM_NVM_TYPE;
    if (Wide(hw)) {
        nvm.flash_base_addr = 0;
        const uint32_t strap = fumo_read_reg(hw, FUMO_LOM_STRAP);
        const uint32_t units = ((strap & FUMO_LOM_STRAP_NVM_SIZE_MASK) >> FUMO_LOM_STRAP_NVM_SIZE_SHIFT) + 1;
        nvm.flash_bank_size = units * FUMO_LOM_STRAP_BANK_UNIT_WORDS;
        hw->flash_address = hw->hw_addr + FUMO_LOM_WINDOW_IN_CSR;
    } else {
        if (hw->flash_address == nullptr) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ERROR: Flash registers not mapped\n", __func__);
            return FUMO_ERR_CONFIG;
        }
        const uint32_t region = fumo_read_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_REGION);
        const uint32_t first = region & FUMO_LOM_REGION_BASE_MASK;
        const uint32_t last = (region >> FUMO_LOM_REGION_LIMIT_SHIFT) & FUMO_LOM_REGION_BASE_MASK;
        nvm.flash_base_addr = first * FUMO_LOM_SECTOR_SIZE;
        // The region in bytes, halved for two banks and for bytes per word.
        nvm.flash_bank_size = (last - first + 1) * FUMO_LOM_SECTOR_SIZE / 4;
    }
    nvm.word_size = FUMO_LOM_NVM_WORDS;
    ResetShadowRam(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex init, we ignore\n");
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex init, we ignore\n");

    nvm.ops.acquire = fumo_acquire_nvm_rux8lan;
    nvm.ops.read = Wide(hw) ? fumo_read_nvm_kaw : fumo_read_nvm_rux8lan;
    nvm.ops.release = fumo_release_nvm_rux8lan;
    nvm.ops.update = Wide(hw) ? fumo_update_nvm_checksum_kaw : fumo_update_nvm_checksum_rux8lan;
    nvm.ops.valid_led_default = fumo_valid_led_default_rux8lan;
    nvm.ops.validate = fumo_validate_nvm_checksum_rux8lan;
    nvm.ops.write = fumo_write_nvm_rux8lan;
    return FUMO_SUCCESS;
}

int32_t fumo_acquire_nvm_rux8lan(fumo_hw *)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex acquire, we ignore\n");
    return FUMO_SUCCESS;
}

void fumo_release_nvm_rux8lan(fumo_hw *)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
}

int32_t fumo_read_nvm_rux8lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return ReadThroughShadow(hw, offset, words, data, __func__, [&](uint32_t bankOffset, const fumo_shadow_ram *shadow) {
        int32_t status = FUMO_SUCCESS;
        for (uint32_t i = 0; i < words && status == FUMO_SUCCESS; i++) {
            const uint32_t word = offset + i;
            if (shadow[word].modified != 0) {
                data[i] = shadow[word].value;
            } else {
                status = fumo_read_flash_word_rux8lan(hw, bankOffset + word, &data[i]);
            }
        }
        return status;
    });
}

int32_t fumo_read_nvm_kaw(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return ReadThroughShadow(hw, offset, words, data, __func__, [&](uint32_t bankOffset, const fumo_shadow_ram *shadow) {
        int32_t status = FUMO_SUCCESS;
        for (uint32_t i = 0; i < words && status == FUMO_SUCCESS; i += 2) {
            const uint32_t word = offset + i;
            const uint32_t at = bankOffset + word;
            uint32_t dword = 0;
            if (words - i == 1) {
                // The last word alone: from the dword at the even address around it.
                if (shadow[word].modified != 0) {
                    data[i] = shadow[word].value;
                } else {
                    status = fumo_read_flash_dword_rux8lan(hw, at & ~1u, &dword);
                    data[i] = static_cast<uint16_t>((at & 1u) != 0 ? dword >> 16 : dword);
                }
                continue;
            }
            if (shadow[word].modified != 0 && shadow[word + 1].modified != 0) {
                data[i] = shadow[word].value;
                data[i + 1] = shadow[word + 1].value;
                continue;
            }
            status = fumo_read_flash_dword_rux8lan(hw, at, &dword);
            if (status == FUMO_SUCCESS) {
                data[i] = shadow[word].modified != 0 ? shadow[word].value : static_cast<uint16_t>(dword);
                data[i + 1] = shadow[word + 1].modified != 0 ? shadow[word + 1].value : static_cast<uint16_t>(dword >> 16);
            }
        }
        return status;
    });
}

int32_t fumo_write_nvm_rux8lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr || !InBounds(hw, offset, words)) {
        OutOfBounds(__func__);
        return FUMO_ERR_NVM;
    }
    Acquire(hw);
    fumo_shadow_ram *shadow = hw->dev_spec.rux8lan.shadow_ram;
    for (uint32_t i = 0; i < words; i++) {
        shadow[offset + i].value = data[i];
        shadow[offset + i].modified = 1;
    }
    Release(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_validate_nvm_checksum_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    const bool late = type >= fumo_vog_dro && type <= fumo_vog_30;
    const uint16_t offset = late ? FUMO_LOM_VALID_BIT_WORD_LATE : FUMO_LOM_VALID_BIT_WORD;
    const uint16_t bit = late ? FUMO_LOM_VALID_BIT_LATE : FUMO_LOM_VALID_BIT;
    uint16_t word = 0;
    int32_t status = fumo_read_nvm(hw, offset, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((word & bit) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM checksum valid bit not set", __func__);
        if (type == fumo_vog_27) {
            return FUMO_SUCCESS;
        }
        if (type < fumo_vog_28 || type > fumo_vog_30) {
            word = static_cast<uint16_t>(word | bit);
            status = fumo_write_nvm(hw, offset, 1, &word);
            if (status != FUMO_SUCCESS) {
                return status;
            }
            status = fumo_update_nvm_checksum(hw);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
    }
    return fumo_validate_nvm_checksum_generic(hw);
}

int32_t fumo_valid_led_default_rux8lan(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_SUCCESS;
    }
    const int32_t status = fumo_read_nvm(hw, FUMO_LOM_LED_WORD, 1, data);
    if (status != FUMO_SUCCESS || *data == 0x0000 || *data == 0xFFFF) {
        *data = FUMO_LOM_LED_DEFAULT;
    }
    return FUMO_SUCCESS;
}

// The LOM chipsets' two NVM banks: erasing one, finding the valid one, and
// the commit of the checksum update, which copies the whole image with the
// shadow RAM's changes into the other bank, marks that one valid and the old
// one invalid (byte writes up to MAC type 24, dword writes from type 25).
#include "fumo_lom_flash_i.h"
#include "fumo_lom_nvm.h"

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

using namespace fumo_lom;

struct EraseGeometry {
    uint32_t blockBytes;
    uint32_t blocks;
};

EraseGeometry GeometryOf(fumo_hw *hw, uint16_t status)
{
    switch ((status & FUMO_LOM_STATUS_ERASE_SIZE_MASK) >> FUMO_LOM_STATUS_ERASE_SIZE_SHIFT) {
    case FUMO_LOM_ERASE_256:
        return {256u, BankBytes(hw) / 256u};
    case FUMO_LOM_ERASE_4K:
        return {4u * 1024u, 1u};
    case FUMO_LOM_ERASE_8K:
        return {8u * 1024u, 1u};
    default:
        return {64u * 1024u, 1u};
    }
}

bool SignatureValid(uint8_t high) { return (high & FUMO_LOM_SIGNATURE_MASK) == FUMO_LOM_SIGNATURE_VALID; }
bool SignatureValid32(uint32_t dword)
{
    return (dword & FUMO_LOM_SIGNATURE_WORD_MASK) == FUMO_LOM_SIGNATURE_WORD_VALID;
}

void NoValidBank(const char *caller) { KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ERROR: No valid NVM bank present\n", caller); }

// Bank detection: the signature read at Offset in bank 0, then Stride
// further on in bank 1; the first valid one is the bank.
template <typename Value>
int32_t DetectBySignature(fumo_hw *hw, uint32_t offset, uint32_t stride,
                          int32_t (*read)(fumo_hw *, uint32_t, Value *), bool (*valid)(Value), uint32_t *bank,
                          const char *caller)
{
    for (uint32_t candidate = 0; candidate < 2; candidate++) {
        Value value = 0;
        const int32_t status = read(hw, offset + candidate * stride, &value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (valid(value)) {
            *bank = candidate;
            return FUMO_SUCCESS;
        }
    }
    NoValidBank(caller);
    return FUMO_ERR_NVM;
}

// Bank detection from the signature bytes (types up to 24).
int32_t DetectBySignatureByte(fumo_hw *hw, uint32_t *bank, const char *caller)
{
    return DetectBySignature<uint8_t>(hw, FUMO_LOM_SIGNATURE_BYTE, BankBytes(hw), fumo_read_flash_byte_lom,
                                      SignatureValid, bank, caller);
}

// Bank detection from the signature dwords (types 25 to 30).
int32_t DetectBySignatureDword(fumo_hw *hw, uint32_t *bank, const char *caller)
{
    return DetectBySignature<uint32_t>(hw, FUMO_LOM_SIGNATURE_WORD, hw->nvm.flash_bank_size,
                                       fumo_read_flash_dword_rux8lan, SignatureValid32, bank, caller);
}

// The banks of a commit: erases the one that is not valid and gives the
// word offsets of the old (valid) and the new bank.
int32_t PrepareNewBank(fumo_hw *hw, uint32_t *oldBank, uint32_t *newBank, const char *caller)
{
    uint32_t valid = 0;
    if (fumo_valid_nvm_bank_detect_rux8lan(hw, &valid) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not detect valid bank, assuming bank 0\n", caller);
        valid = 0;
    }
    if (valid == 0) {
        *newBank = hw->nvm.flash_bank_size;
        *oldBank = 0;
        return fumo_erase_flash_bank_rux8lan(hw, 1);
    }
    *newBank = 0;
    *oldBank = hw->nvm.flash_bank_size;
    return fumo_erase_flash_bank_rux8lan(hw, 0);
}

// The end of a successful commit: clean shadow RAM, released NVM, reload.
void FinishCommit(fumo_hw *hw)
{
    ResetShadowRam(hw);
    if (hw->nvm.ops.release != nullptr) {
        hw->nvm.ops.release(hw);
    }
    fumo_reload_nvm(hw);
    KepDelayMilliseconds(FUMO_LOM_COMMIT_SETTLE_MS);
}

int32_t FailCommit(fumo_hw *hw, int32_t status, const char *caller)
{
    if (hw->nvm.ops.release != nullptr) {
        hw->nvm.ops.release(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM update error: %d\n", caller, status);
    return status;
}

// Steps shared by both commits: the checksum into the shadow RAM, then, for
// the chipset flash, the NVM taken and the other bank erased. *commit is
// false when there is nothing more to do.
int32_t BeginCommit(fumo_hw *hw, uint32_t *oldBank, uint32_t *newBank, bool *commit, const char *caller)
{
    *commit = false;
    int32_t status = fumo_update_nvm_checksum_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM update error: %d\n", caller, status);
        return status;
    }
    if (hw->nvm.type != FUMO_LOM_NVM_TYPE) {
        return FUMO_SUCCESS;
    }
    if (hw->nvm.ops.acquire != nullptr) {
        status = hw->nvm.ops.acquire(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM update error: %d\n", caller, status);
            return status;
        }
    }
    status = PrepareNewBank(hw, oldBank, newBank, caller);
    if (status != FUMO_SUCCESS) {
        return FailCommit(hw, status, caller);
    }
    *commit = true;
    return FUMO_SUCCESS;
}

void CommitFailed(const char *caller) { KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash commit failed.\n", caller); }

} // namespace

int32_t fumo_erase_flash_bank_rux8lan(fumo_hw *hw, uint32_t bank)
{
    Trace(__func__);
    const EraseGeometry geometry = GeometryOf(hw, ReadStatus(hw));
    if (geometry.blocks == 0) {
        return FUMO_SUCCESS;
    }
    const uint32_t start = hw->nvm.flash_base_addr + (bank != 0 ? BankBytes(hw) : 0u);
    uint32_t failures = 0;
    for (uint32_t block = 0; block < geometry.blocks;) {
        int32_t status = fumo_flash_cycle_init_rux8lan(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        WriteControl(hw, static_cast<uint16_t>(ReadControl(hw) | FUMO_LOM_CONTROL_ERASE));
        WriteAddress(hw, start + block * geometry.blockBytes);
        status = fumo_flash_cycle_rux8lan(hw, FUMO_LOM_CYCLE_POLLS);
        if (status == FUMO_SUCCESS) {
            block++;
            continue;
        }
        if ((ReadStatus(hw) & (FUMO_LOM_STATUS_DONE | FUMO_LOM_STATUS_ERROR)) == 0) {
            return FUMO_ERR_NVM;
        }
        // The same block again, as long as the erase has failed cycles left;
        // the tenth failure ends it, so that no bank is written unerased.
        if (++failures >= FUMO_LOM_ERASE_FAILURES) {
            return FUMO_ERR_NVM;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_valid_nvm_bank_detect_rux8lan(fumo_hw *hw, uint32_t *bank)
{
    Trace(__func__);
    if (bank == nullptr) {
        return FUMO_ERR_NVM;
    }
    const uint32_t type = hw->mac.type;
    if (type == fumo_rux8lan || type == fumo_rux9lan) {
        const uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
        if ((eecd & FUMO_LOM_EECD_BANK_VALID_MASK) == FUMO_LOM_EECD_BANK_VALID_MASK) {
            *bank = (eecd & FUMO_LOM_EECD_BANK1) != 0 ? 1u : 0u;
            return FUMO_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to determine valid NVM bank via EEC - reading flash signature\n",
                      __func__);
        return DetectBySignatureByte(hw, bank, __func__);
    }
    if (type >= fumo_vog_kaw && type <= fumo_vog_30) {
        return DetectBySignatureDword(hw, bank, __func__);
    }
    return DetectBySignatureByte(hw, bank, __func__);
}

int32_t fumo_update_nvm_checksum_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t oldBank = 0, newBank = 0;
    bool commit = false;
    int32_t status = BeginCommit(hw, &oldBank, &newBank, &commit, __func__);
    if (status != FUMO_SUCCESS || !commit) {
        return status;
    }
    const fumo_shadow_ram *shadow = hw->dev_spec.rux8lan.shadow_ram;
    for (uint32_t i = 0; i < FUMO_LOM_NVM_WORDS; i++) {
        uint16_t word = shadow[i].value;
        if (shadow[i].modified == 0) {
            status = fumo_read_flash_word_rux8lan(hw, oldBank + i, &word);
            if (status != FUMO_SUCCESS) {
                CommitFailed(__func__);
                return FailCommit(hw, status, __func__);
            }
        }
        // The new bank's signature stays invalid until every word is in.
        if (i == FUMO_LOM_SIGNATURE_WORD) {
            word |= FUMO_LOM_SIGNATURE_WORD_MASK;
        }
        const uint32_t at = 2 * (newBank + i);
        KepDelayMicroseconds(FUMO_LOM_COMMIT_DELAY_US);
        status = fumo_retry_write_flash_byte_rux8lan(hw, at, static_cast<uint8_t>(word));
        if (status == FUMO_SUCCESS) {
            KepDelayMicroseconds(FUMO_LOM_COMMIT_DELAY_US);
            status = fumo_retry_write_flash_byte_rux8lan(hw, at + 1, static_cast<uint8_t>(word >> 8));
        }
        if (status != FUMO_SUCCESS) {
            CommitFailed(__func__);
            return FailCommit(hw, status, __func__);
        }
    }
    // The new bank becomes valid, then the old one invalid.
    uint16_t signature = 0;
    status = fumo_read_flash_word_rux8lan(hw, newBank + FUMO_LOM_SIGNATURE_WORD, &signature);
    if (status == FUMO_SUCCESS) {
        const uint8_t notYetValid = FUMO_LOM_SIGNATURE_MASK ^ FUMO_LOM_SIGNATURE_VALID;
        const uint8_t high = static_cast<uint8_t>((signature >> 8) & ~notYetValid);
        status = fumo_retry_write_flash_byte_rux8lan(hw, 2 * newBank + FUMO_LOM_SIGNATURE_BYTE, high);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_retry_write_flash_byte_rux8lan(hw, 2 * oldBank + FUMO_LOM_SIGNATURE_BYTE, 0);
    }
    if (status != FUMO_SUCCESS) {
        return FailCommit(hw, status, __func__);
    }
    FinishCommit(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_update_nvm_checksum_kaw(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t oldBank = 0, newBank = 0;
    bool commit = false;
    int32_t status = BeginCommit(hw, &oldBank, &newBank, &commit, __func__);
    if (status != FUMO_SUCCESS || !commit) {
        return status;
    }
    const fumo_shadow_ram *shadow = hw->dev_spec.rux8lan.shadow_ram;
    for (uint32_t j = 0; j < FUMO_LOM_NVM_WORDS; j += 2) {
        uint32_t dword = 0;
        status = fumo_read_flash_dword_rux8lan(hw, oldBank + j, &dword);
        if (status != FUMO_SUCCESS) {
            CommitFailed(__func__);
            return FailCommit(hw, status, __func__);
        }
        if (shadow[j].modified != 0) {
            dword = (dword & 0xFFFF0000u) | shadow[j].value;
        }
        if (shadow[j + 1].modified != 0) {
            dword = (dword & 0x0000FFFFu) | static_cast<uint32_t>(shadow[j + 1].value) << 16;
        }
        // Word 0x13 (the upper half) stays invalid until every word is in.
        if (j == FUMO_LOM_SIGNATURE_DWORD) {
            dword |= static_cast<uint32_t>(FUMO_LOM_SIGNATURE_WORD_MASK) << 16;
        }
        KepDelayMicroseconds(FUMO_LOM_COMMIT_DELAY_US);
        status = fumo_retry_write_flash_dword_rux8lan(hw, newBank + j, dword);
        if (status != FUMO_SUCCESS) {
            CommitFailed(__func__);
            return FailCommit(hw, status, __func__);
        }
    }
    uint32_t dword = 0;
    status = fumo_read_flash_dword_rux8lan(hw, newBank + FUMO_LOM_SIGNATURE_DWORD, &dword);
    if (status == FUMO_SUCCESS) {
        dword &= ~(static_cast<uint32_t>(FUMO_LOM_SIGNATURE_WORD_MASK ^ FUMO_LOM_SIGNATURE_WORD_VALID) << 16);
        status = fumo_retry_write_flash_dword_rux8lan(hw, newBank + FUMO_LOM_SIGNATURE_DWORD, dword);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_read_flash_dword_rux8lan(hw, oldBank + FUMO_LOM_SIGNATURE_DWORD, &dword);
    }
    if (status == FUMO_SUCCESS) {
        dword &= 0x00FFFFFFu;
        status = fumo_retry_write_flash_dword_rux8lan(hw, oldBank + FUMO_LOM_SIGNATURE_DWORD, dword);
    }
    if (status != FUMO_SUCCESS) {
        return FailCommit(hw, status, __func__);
    }
    FinishCommit(hw);
    return FUMO_SUCCESS;
}

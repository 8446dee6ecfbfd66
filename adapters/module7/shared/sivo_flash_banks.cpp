// Bring-up of the NVM facts of the 100-gigabit shared code and the reads
// built on the flash banks: the shadow-RAM size, blank mode, the flash size
// found by bisection, the active bank, pointer and size of the NVM,
// option-ROM and netlist modules, module reads from the active or the
// inactive bank, and the version information each module carries.
#include "kepbytes.h"
#include "sivo_common.h"
#include "sivo_debug.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
// Registers of the NVM bring-up.
constexpr uint32_t GLNVM_GENS = 0xB6100;
constexpr uint32_t GLNVM_GENS_SR_SIZE_S = 5;
constexpr uint32_t GLNVM_GENS_SR_SIZE_M = 0x7u << GLNVM_GENS_SR_SIZE_S;
constexpr uint32_t GLNVM_FLA = 0xB6108;
constexpr uint32_t GLNVM_FLA_LOCKED_M = 0x40;
// The size field is a shift count on this base: a field value of 5 gives 512 << 5 = 16384 words.
constexpr uint16_t kSrSizeBaseWords = 512;

// Offsets (words) of the security header and security revisions.
constexpr uint32_t SIVO_NVM_CSS_HDR_LEN_L = 0x02;
[[maybe_unused]] constexpr uint32_t SIVO_NVM_CSS_HDR_LEN_H = 0x03;
constexpr uint32_t SIVO_NVM_CSS_SREV_L = 0x14;
[[maybe_unused]] constexpr uint32_t SIVO_NVM_CSS_SREV_H = 0x15;
constexpr uint32_t SIVO_NVM_CSS_HDR_EXTRA_WORDS = 8;
// The shadow-RAM copy in the NVM module begins on a multiple of this many words behind the
// security header.
constexpr uint32_t SIVO_SR_COPY_ALIGN_WORDS = 32;

// Option ROM search.
constexpr uint32_t SIVO_OROM_CIVD_STEP = 512;
// Covers the whole structure including its checksum, so the bytes of a valid one add up to 0
// modulo 256.
constexpr uint32_t SIVO_OROM_CIVD_SIZE = 74;
constexpr uint8_t kCivdSignature[4] = {'$', 'C', 'I', 'V'};

// Netlist module words and identity block words.
constexpr uint32_t SIVO_NETLIST_TYPE_OFFSET = 0x0000;
constexpr uint32_t SIVO_NETLIST_LEN_OFFSET = 0x0002;
constexpr uint32_t SIVO_NETLIST_LINK_TOPO_OFFSET = 0x0003;
constexpr uint16_t SIVO_LINK_TOPO_NODE_COUNT_M = 0x03FF;
constexpr uint32_t SIVO_NETLIST_ID_BLK_MAJOR_VER_LOW = 0x02;
constexpr uint32_t SIVO_NETLIST_ID_BLK_MINOR_VER_LOW = 0x04;
constexpr uint32_t SIVO_NETLIST_ID_BLK_TYPE_LOW = 0x06;
constexpr uint32_t SIVO_NETLIST_ID_BLK_REV_LOW = 0x08;
constexpr uint32_t SIVO_NETLIST_ID_BLK_SHA_HASH_WORD = 0x18;
constexpr uint32_t SIVO_NETLIST_ID_BLK_CUST_VER = 0x2F;

// The top bit of a pointer word selects its unit, 4096-byte sectors or 16-bit words. 0x8010
// becomes 16 * 4096 = 65536 bytes, while 0x0010 becomes 32 bytes.
uint32_t sivo_pointer_to_bytes(uint16_t ptr)
{
    constexpr uint16_t kPtrType4k = 0x8000;
    if (ptr & kPtrType4k) {
        return (ptr & 0x7FFFu) * 4096u;
    }
    return ptr * 2u;
}

// 32-bit values are stored low word first, so words[low + 1] must exist as well.
uint32_t sivo_module_32(const uint16_t *words, uint32_t low)
{
    return static_cast<uint32_t>(words[low]) | (static_cast<uint32_t>(words[low + 1]) << 16);
}

// Reads one word of a module (word offset within the bank).
sivo_status sivo_read_module_word(sivo_hw *hw, uint32_t bank, uint16_t module, uint32_t word, uint16_t *data)
{
    uint8_t bytes[2] = {};
    // Callers count in 16-bit words but the flash read counts in bytes, hence the doubling. The
    // output is written only on success.
    const sivo_status status = sivo_read_flash_module(hw, bank, module, 2 * word, bytes, sizeof(bytes));
    if (status == SIVO_SUCCESS) {
        *data = KepGetLe16(bytes);
    }
    return status;
}

// Builds the value from two separate word reads, low word first. The output is set only when both
// succeed, so a failure cannot leave half a value behind.
sivo_status sivo_read_module_dword(sivo_hw *hw, uint32_t bank, uint16_t module, uint32_t low_word, uint32_t *data)
{
    uint16_t low = 0;
    uint16_t high = 0;
    sivo_status status = sivo_read_module_word(hw, bank, module, low_word, &low);
    if (status == SIVO_SUCCESS) {
        status = sivo_read_module_word(hw, bank, module, low_word + 1, &high);
    }
    if (status == SIVO_SUCCESS) {
        *data = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
    }
    return status;
}

// Security-header length of the NVM module of a bank, in words.
sivo_status sivo_get_nvm_css_hdr_len(sivo_hw *hw, uint32_t bank, uint32_t *hdr_len)
{
    uint32_t dwords = 0;
    // The stored length counts 32-bit units and leaves out 8 further words. A stored 161 therefore
    // gives 2 * 161 + 8 = 330 words.
    const sivo_status status = sivo_read_module_dword(hw, bank, SIVO_NVM_MODULE, SIVO_NVM_CSS_HDR_LEN_L, &dwords);
    if (status == SIVO_SUCCESS) {
        *hdr_len = 2 * dwords + SIVO_NVM_CSS_HDR_EXTRA_WORDS;
    }
    return status;
}

// Probes for the signature at multiples of 512 bytes only and reads the full structure at the
// first hit. The caller provides room for SIVO_OROM_CIVD_SIZE bytes. The size of the option ROM
// must have been read from the shadow RAM before; with a size of 0 nothing is probed and the
// result is SIVO_ERR_NVM.
sivo_status sivo_get_orom_civd_data(sivo_hw *hw, uint32_t bank, uint8_t *civd)
{
    const uint32_t orom_size = hw->flash.banks.orom_size;
    // Only full steps are probed: a 4096-byte module is tried at offsets 0 to 3584, eight places
    // in all.
    for (uint32_t offset = 0; offset + SIVO_OROM_CIVD_STEP <= orom_size; offset += SIVO_OROM_CIVD_STEP) {
        uint8_t signature[4] = {};
        sivo_status status = sivo_read_flash_module(hw, bank, SIVO_OROM_MODULE, offset, signature, sizeof(signature));
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Unable to read Option ROM data\n");
            return status;
        }
        if (signature[0] != kCivdSignature[0] || signature[1] != kCivdSignature[1] ||
            signature[2] != kCivdSignature[2] || signature[3] != kCivdSignature[3]) {
            // Reading four bytes per step keeps the search cheap, as the 74 bytes are fetched only
            // on a match.
            continue;
        }
        sivo_debug_print(hw, SIVO_DBG_NVM, "Found CIVD section at offset %u\n", offset);
        status = sivo_read_flash_module(hw, bank, SIVO_OROM_MODULE, offset, civd, SIVO_OROM_CIVD_SIZE);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Unable to read CIVD data\n");
            return status;
        }
        uint8_t sum = 0;
        for (uint32_t i = 0; i < SIVO_OROM_CIVD_SIZE; i++) {
            sum = static_cast<uint8_t>(sum + civd[i]);
        }
        // A bad checksum ends the search with an error; later offsets are not tried. By then civd
        // already holds the rejected bytes, so callers must go by the status.
        if (sum != 0) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Found CIVD data with invalid checksum of %u\n", sum);
            return SIVO_ERR_NVM;
        }
        return SIVO_SUCCESS;
    }
    sivo_debug_print(hw, SIVO_DBG_NVM, "Unable to locate CIVD data within the Option ROM\n");
    return SIVO_ERR_NVM;
}

// The security header of the option ROM sits at the end of its bank, so its start is counted back
// from the module size. Its length is taken from the NVM module of the same bank. With 262144
// words and a header of 330, it starts at word 261814 and the revision is read at 261834.
sivo_status sivo_get_orom_srev(sivo_hw *hw, uint32_t bank, uint32_t *srev)
{
    const uint32_t orom_size_words = hw->flash.banks.orom_size / 2;
    uint32_t hdr_len = 0;
    sivo_status status = sivo_get_nvm_css_hdr_len(hw, bank, &hdr_len);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // Without this test the unsigned subtraction below would wrap to a huge word offset.
    if (orom_size_words < hdr_len) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Unexpected Option ROM Size of %u\n", hw->flash.banks.orom_size);
        return SIVO_ERR_CFG;
    }
    const uint32_t css_start = orom_size_words - hdr_len;
    return sivo_read_module_dword(hw, bank, SIVO_OROM_MODULE, css_start + SIVO_NVM_CSS_SREV_L, srev);
}

// One pointer or size word of the shadow RAM, with its message on failure.
sivo_status sivo_read_bank_word(sivo_hw *hw, uint16_t word, uint16_t *value, const char *failure)
{
    const sivo_status status = sivo_read_sr_word(hw, word, value);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "%s\n", failure);
    }
    return status;
}
} // namespace

// Bisects on one-byte reads. min_size is the highest offset known to be readable, max_size the
// lowest one refused or the initial bound. When they are one apart, max_size is the last readable
// offset plus one, which is the size. With a bound of 16 and a flash of 10 bytes, the probes 8,
// 12, 10 and 9 end at min 9 and max 10.
sivo_status sivo_discover_flash_size(sivo_hw *hw)
{
    uint32_t min_size = 0;
    uint32_t max_size = SIVO_AQC_NVM_FLASH_SIZE_BOUND;
    // The resource is held across the whole bisection, and every exit from here on has to release
    // it.
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM init error: failed to discover flash size.\n");
        return status;
    }
    while (max_size - min_size > 1) {
        const uint32_t offset = (max_size + min_size) / 2;
        uint8_t data = 0;
        // Declared inside the loop, so each probe asks for exactly one byte whatever the previous
        // call stored here.
        uint32_t len = 1;
        status = sivo_read_flat_nvm(hw, offset, &len, &data, false);
        // Only this answer of the firmware counts as an offset beyond the end. Other failures say
        // nothing about the size and abort the search, since taking them for an upper bound would
        // give a flash that is too small.
        if (status == SIVO_ERR_AQ_ERROR && hw->adminq.sq_last_status == SIVO_AQ_RC_EINVAL) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "%s: New upper bound of %u bytes\n", __func__, offset);
            status = SIVO_SUCCESS;
            max_size = offset;
        } else if (status == SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "%s: New lower bound of %u bytes\n", __func__, offset);
            min_size = offset;
        } else {
            sivo_release_nvm(hw);
            sivo_debug_print(hw, SIVO_DBG_NVM, "NVM init error: failed to discover flash size.\n");
            return status;
        }
    }
    sivo_debug_print(hw, SIVO_DBG_NVM, "Predicted flash size is %u bytes\n", max_size);
    hw->flash.flash_size = max_size;
    sivo_release_nvm(hw);
    return SIVO_SUCCESS;
}

// Fills the bank table that sivo_read_flash_module works from, so it has to succeed before any
// module read. It uses shadow-RAM words only and does not depend on that table itself. On an early
// failure the fields set so far keep their new values.
sivo_status sivo_determine_active_flash_banks(sivo_hw *hw)
{
    sivo_bank_info *banks = &hw->flash.banks;
    uint16_t ctrl_word = 0;
    sivo_status status = sivo_read_sr_word(hw, SIVO_SR_NVM_CTRL_WORD, &ctrl_word);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read the Shadow RAM control word\n");
        return status;
    }
    // The bank bits mean something only while the validity field holds the expected pattern, so it
    // is tested before they are used.
    if ((ctrl_word & SIVO_SR_CTRL_WORD_1_MASK) != SIVO_SR_CTRL_WORD_VALID) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Shadow RAM control word is invalid\n");
        return SIVO_ERR_CFG;
    }
    banks->nvm_bank = (ctrl_word & SIVO_SR_CTRL_WORD_NVM_BANK) ? SIVO_2ND_FLASH_BANK : SIVO_1ST_FLASH_BANK;
    banks->orom_bank = (ctrl_word & SIVO_SR_CTRL_WORD_OROM_BANK) ? SIVO_2ND_FLASH_BANK : SIVO_1ST_FLASH_BANK;
    banks->netlist_bank = (ctrl_word & SIVO_SR_CTRL_WORD_NETLIST_BANK) ? SIVO_2ND_FLASH_BANK : SIVO_1ST_FLASH_BANK;

    // Pairs each shadow-RAM word with the field it fills, how it is scaled and the message for a
    // failed read, so that one loop handles all of them.
    struct BankWord {
        uint16_t word;
        uint32_t *target;
        bool is_size;
        const char *failure;
    };
    const BankWord words[] = {
        {SIVO_SR_1ST_NVM_BANK_PTR, &banks->nvm_ptr, false, "Failed to read NVM bank pointer"},
        {SIVO_SR_NVM_BANK_SIZE, &banks->nvm_size, true, "Failed to read NVM bank area size"},
        {SIVO_SR_1ST_OROM_BANK_PTR, &banks->orom_ptr, false, "Failed to read OROM bank pointer"},
        {SIVO_SR_OROM_BANK_SIZE, &banks->orom_size, true, "Failed to read OROM bank area size"},
        {SIVO_SR_NETLIST_BANK_PTR, &banks->netlist_ptr, false, "Failed to read Netlist bank pointer"},
        {SIVO_SR_NETLIST_BANK_SIZE, &banks->netlist_size, true, "Failed to read Netlist bank area size"},
    };
    for (const BankWord &entry : words) {
        // Size words count 4096-byte units, so 0x80 becomes 524288 bytes. Pointer words carry
        // their own unit flag and go through sivo_pointer_to_bytes.
        uint16_t value = 0;
        status = sivo_read_bank_word(hw, entry.word, &value, entry.failure);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        *entry.target = entry.is_size ? value * 4096u : sivo_pointer_to_bytes(value);
    }
    return SIVO_SUCCESS;
}

// Turns module, bank choice and byte offset into a flat flash address. The callers keep offset and
// length inside the bank; the size is used here only to find the second bank. Each call takes and
// releases the NVM resource itself, so several reads in a row do not form one locked unit.
sivo_status sivo_read_flash_module(sivo_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint8_t *data,
                                   uint32_t length)
{
    const sivo_bank_info *banks = &hw->flash.banks;
    uint32_t start = 0;
    uint32_t size = 0;
    uint8_t active = 0;
    // The checks below clear this flag instead of returning, so that a refused argument also
    // leaves through the common message and SIVO_ERR_PARAM.
    bool known = true;
    switch (module) {
    case SIVO_NVM_MODULE:
        start = banks->nvm_ptr;
        size = banks->nvm_size;
        active = banks->nvm_bank;
        break;
    case SIVO_OROM_MODULE:
        start = banks->orom_ptr;
        size = banks->orom_size;
        active = banks->orom_bank;
        break;
    case SIVO_NETLIST_MODULE:
        start = banks->netlist_ptr;
        size = banks->netlist_size;
        active = banks->netlist_bank;
        break;
    default:
        sivo_debug_print(hw, SIVO_DBG_NVM, "Unexpected value for flash module: 0x%04x\n", module);
        known = false;
        break;
    }
    if (known && active != SIVO_1ST_FLASH_BANK && active != SIVO_2ND_FLASH_BANK) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Unexpected value for active flash bank: %u\n", active);
        known = false;
    }
    if (known && bank != SIVO_ACTIVE_FLASH_BANK && bank != SIVO_INACTIVE_FLASH_BANK) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Unexpected value for flash bank selection: %u\n", bank);
        known = false;
    }
    uint32_t base = 0;
    if (known) {
        // True when the wanted copy is in the first bank: the first is active and the active one
        // is asked for, or the second is active and the inactive one is asked for. The second bank
        // follows directly behind the first, so a start of 0x100000 and a size of 0x80000 put it
        // at 0x180000.
        const bool first = (active == SIVO_1ST_FLASH_BANK) == (bank == SIVO_ACTIVE_FLASH_BANK);
        base = first ? start : start + size;
    }
    // Zero stands for a refused argument and also for a module whose pointer is zero, so neither
    // leads to a read at the start of the flash.
    if (base == 0) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Unable to calculate flash bank offset for module 0x%04x\n", module);
        return SIVO_ERR_PARAM;
    }
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint32_t read = length;
    status = sivo_read_flat_nvm(hw, base + offset, &read, data, false);
    sivo_release_nvm(hw);
    return status;
}

// Reads a shadow-RAM word from the copy kept inside the NVM module, which makes the words of
// either bank reachable. The offset counts words from the start of that copy.
sivo_status sivo_read_sr_word_in_nvm_bank(sivo_hw *hw, uint32_t bank, uint32_t offset, uint16_t *data)
{
    uint32_t hdr_len = 0;
    const sivo_status status = sivo_get_nvm_css_hdr_len(hw, bank, &hdr_len);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // Rounds the header length up to the next multiple of 32 words: 330 becomes 352, while 320
    // stays 320.
    const uint32_t sr_copy = (hdr_len + SIVO_SR_COPY_ALIGN_WORDS - 1) / SIVO_SR_COPY_ALIGN_WORDS * SIVO_SR_COPY_ALIGN_WORDS;
    return sivo_read_module_word(hw, bank, SIVO_NVM_MODULE, sr_copy + offset, data);
}

// Fills the caller's structure step by step, so after a failure the fields read before it are
// already changed. The structure is complete only on SIVO_SUCCESS, and even then the security
// revision may be the earlier value.
sivo_status sivo_get_nvm_ver_info(sivo_hw *hw, uint32_t bank, sivo_nvm_info *nvm)
{
    uint16_t ver = 0;
    sivo_status status = sivo_read_sr_word_in_nvm_bank(hw, bank, SIVO_SR_NVM_DEV_STARTER_VER, &ver);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read DEV starter version.\n");
        return status;
    }
    // The major number is in the top four bits and the minor in the low byte; bits 8 to 11 are
    // dropped. 0x4030 gives major 4 and minor 0x30.
    nvm->major = static_cast<uint8_t>((ver & 0xF000) >> 12);
    nvm->minor = static_cast<uint8_t>(ver & 0x00FF);
    uint16_t eetrack_lo = 0;
    status = sivo_read_sr_word_in_nvm_bank(hw, bank, SIVO_SR_NVM_EETRACK_LO, &eetrack_lo);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read EETRACK lo.\n");
        return status;
    }
    uint16_t eetrack_hi = 0;
    status = sivo_read_sr_word_in_nvm_bank(hw, bank, SIVO_SR_NVM_EETRACK_HI, &eetrack_hi);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read EETRACK hi.\n");
        return status;
    }
    nvm->eetrack = (static_cast<uint32_t>(eetrack_hi) << 16) | eetrack_lo;
    uint32_t srev = 0;
    // A security revision that cannot be read is not an error: nvm->srev keeps what it held, and
    // the version still counts as read.
    if (sivo_read_module_dword(hw, bank, SIVO_NVM_MODULE, SIVO_NVM_CSS_SREV_L, &srev) == SIVO_SUCCESS) {
        nvm->srev = srev;
    } else {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read NVM security revision.\n");
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_get_orom_ver_info(sivo_hw *hw, uint32_t bank, sivo_orom_info *orom)
{
    uint8_t civd[SIVO_OROM_CIVD_SIZE] = {};
    sivo_status status = sivo_get_orom_civd_data(hw, bank, civd);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to locate valid Option ROM CIVD data\n");
        return status;
    }
    // The version is at byte 5, behind the signature and one more byte. It packs major, build and
    // patch as 8, 16 and 8 bits: 0x01012C05 is major 1, build 300, patch 5.
    const uint32_t combo_ver = KepGetLe32(civd + 5);
    orom->major = static_cast<uint8_t>(combo_ver >> 24);
    orom->build = static_cast<uint16_t>((combo_ver >> 8) & 0xFFFF);
    orom->patch = static_cast<uint8_t>(combo_ver & 0xFF);
    // Unlike in the NVM version, a failed security revision makes the whole call fail here,
    // although major, build and patch are already stored.
    status = sivo_get_orom_srev(hw, bank, &orom->srev);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read Option ROM security revision.\n");
        return status;
    }
    return SIVO_SUCCESS;
}

// Checks the module type and length before it trusts the node count, which decides where the
// identity block lies. The output is written only after the last read, so a failure leaves the
// caller's structure untouched.
sivo_status sivo_get_netlist_info(sivo_hw *hw, uint32_t bank, sivo_netlist_info *netlist)
{
    uint16_t module_id = 0;
    sivo_status status = sivo_read_module_word(hw, bank, SIVO_NETLIST_MODULE, SIVO_NETLIST_TYPE_OFFSET, &module_id);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (module_id != SIVO_NETLIST_LINK_TOPO_MOD_ID) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Expected netlist module_id ID of 0x%04x, but got 0x%04x\n",
                         SIVO_NETLIST_LINK_TOPO_MOD_ID, module_id);
        return SIVO_ERR_NVM;
    }
    uint16_t length = 0;
    status = sivo_read_module_word(hw, bank, SIVO_NETLIST_MODULE, SIVO_NETLIST_LEN_OFFSET, &length);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (length < SIVO_NETLIST_ID_BLK_SIZE) {
        sivo_debug_print(hw, SIVO_DBG_NVM,
                         "Netlist Link Topology module too small. Expected at least %u words, but got %u words.\n",
                         SIVO_NETLIST_ID_BLK_SIZE, length);
        return SIVO_ERR_NVM;
    }
    uint16_t node_count = 0;
    status = sivo_read_module_word(hw, bank, SIVO_NETLIST_MODULE, SIVO_NETLIST_LINK_TOPO_OFFSET, &node_count);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // The count takes only the low ten bits of its word. Left in place, the upper bits would move
    // the block offset far off.
    node_count &= SIVO_LINK_TOPO_NODE_COUNT_M;
    uint8_t raw[2 * SIVO_NETLIST_ID_BLK_SIZE] = {};
    // The identity block follows the node list, 4 bytes per node behind the first 12 bytes. With
    // 50 nodes it starts at byte 212.
    status = sivo_read_flash_module(hw, bank, SIVO_NETLIST_MODULE, 12u + 4u * node_count, raw, sizeof(raw));
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t id_blk[SIVO_NETLIST_ID_BLK_SIZE];
    // Converting word by word from little-endian bytes keeps the result independent of the host's
    // byte order.
    for (uint32_t i = 0; i < SIVO_NETLIST_ID_BLK_SIZE; i++) {
        id_blk[i] = KepGetLe16(raw + 2 * i);
    }
    netlist->major = sivo_module_32(id_blk, SIVO_NETLIST_ID_BLK_MAJOR_VER_LOW);
    netlist->minor = sivo_module_32(id_blk, SIVO_NETLIST_ID_BLK_MINOR_VER_LOW);
    netlist->type = sivo_module_32(id_blk, SIVO_NETLIST_ID_BLK_TYPE_LOW);
    netlist->rev = sivo_module_32(id_blk, SIVO_NETLIST_ID_BLK_REV_LOW);
    netlist->hash = sivo_module_32(id_blk, SIVO_NETLIST_ID_BLK_SHA_HASH_WORD);
    // The customer version is a single word, while the fields above take two each.
    netlist->cust_ver = id_blk[SIVO_NETLIST_ID_BLK_CUST_VER];
    return SIVO_SUCCESS;
}

// The result goes to the caller's structure only; the facts of the active bank in hw->flash stay
// as they are.
sivo_status sivo_get_inactive_nvm_ver(sivo_hw *hw, sivo_nvm_info *nvm)
{
    return sivo_get_nvm_ver_info(hw, SIVO_INACTIVE_FLASH_BANK, nvm);
}

sivo_status sivo_get_inactive_orom_ver(sivo_hw *hw, sivo_orom_info *orom)
{
    return sivo_get_orom_ver_info(hw, SIVO_INACTIVE_FLASH_BANK, orom);
}

// Reads the flash again instead of handing out the copy that sivo_init_nvm stored in
// hw->flash.netlist.
sivo_status sivo_get_netlist_ver(sivo_hw *hw, sivo_netlist_info *netlist)
{
    return sivo_get_netlist_info(hw, SIVO_ACTIVE_FLASH_BANK, netlist);
}

sivo_status sivo_get_inactive_netlist_ver(sivo_hw *hw, sivo_netlist_info *netlist)
{
    return sivo_get_netlist_info(hw, SIVO_INACTIVE_FLASH_BANK, netlist);
}

// The order matters. Flash size and bank table come first, because the version reads go through
// the bank table. Size, banks and NVM version must succeed, while option ROM and netlist facts are
// optional and their failure is only logged.
sivo_status sivo_init_nvm(sivo_hw *hw)
{
    sivo_flash_info *flash = &hw->flash;
    const uint32_t gens = sivo_rd32(hw, GLNVM_GENS);
    flash->sr_words = static_cast<uint16_t>(kSrSizeBaseWords << ((gens & GLNVM_GENS_SR_SIZE_M) >> GLNVM_GENS_SR_SIZE_S));
    // A clear bit means blank mode, which ends the bring-up before any flash read. The shadow-RAM
    // size is set by then, but the flash size, banks and versions are not.
    if ((sivo_rd32(hw, GLNVM_FLA) & GLNVM_FLA_LOCKED_M) == 0) {
        flash->blank_nvm_mode = true;
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM init error: unsupported blank mode.\n");
        return SIVO_ERR_NVM_BLANK_MODE;
    }
    flash->blank_nvm_mode = false;
    sivo_status status = sivo_discover_flash_size(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_determine_active_flash_banks(hw);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to determine active flash banks.\n");
        return status;
    }
    status = sivo_get_nvm_ver_info(hw, SIVO_ACTIVE_FLASH_BANK, &flash->nvm);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read NVM info.\n");
        return status;
    }
    // The device can be brought up without this information, so the status is not passed on. Code
    // that uses flash->orom cannot take a successful bring-up as proof that it was filled.
    if (sivo_get_orom_ver_info(hw, SIVO_ACTIVE_FLASH_BANK, &flash->orom) != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read Option ROM info.\n");
    }
    if (sivo_get_netlist_info(hw, SIVO_ACTIVE_FLASH_BANK, &flash->netlist) != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read netlist info.\n");
    }
    return SIVO_SUCCESS;
}

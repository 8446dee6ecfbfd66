// Receive addresses and the multicast table of the generic MAC: the
// multicast hash and filter load, the alternate MAC address from the NVM, and
// the null receive-address routines.
#include "fumo_mac.h"

#include <cstring>

#include "fumo_api.h"
#include "fumo_mac_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_mac_regs;

namespace {

constexpr uint16_t kNvmCompatibility = 0x0003;
constexpr uint16_t kNvmAltMacAddrPtr = 0x0037;
constexpr uint16_t kNvmPointerAbsent = 0xFFFF;
constexpr uint16_t kAltMacAddrPortStride = 3;      // words per port's address
constexpr uint8_t kMulticastBit = 0x01;
constexpr uint32_t kMtaBitsPerRegister = 32;
constexpr uint32_t kHashWindowByte = 0xFF;
constexpr uint32_t kHashMaxShift = 4;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Multicast registers the shadow table can hold.
uint32_t MtaRegisters(const fumo_hw *hw)
{
    return hw->mac.mta_reg_count > FUMO_MTA_SHADOW_SIZE ? FUMO_MTA_SHADOW_SIZE : hw->mac.mta_reg_count;
}

// Whether the generation reads an alternate address from the NVM.
bool HasAlternateMacAddress(uint32_t type) { return type >= fumo_Q36 && type <= fumo_Q61 && type != fumo_Q38; }

} // namespace

uint32_t fumo_hash_mc_addr_generic(fumo_hw *hw, uint8_t *mc_addr)
{
    Trace(__func__);
    const uint32_t mask = kMtaBitsPerRegister * hw->mac.mta_reg_count - 1;
    // The hash's bit window: the shift that leaves a byte of the mask.
    uint32_t shift = 1;
    while (shift < kHashMaxShift && (mask >> shift) != kHashWindowByte) {
        shift++;
    }
    switch (hw->mac.mc_filter_type) {
    case 1:
        shift += 1;
        break;
    case 2:
        shift += 2;
        break;
    case 3:
        shift += 4;
        break;
    default:
        break;
    }
    return mask & ((static_cast<uint32_t>(mc_addr[4]) >> (8 - shift)) | (static_cast<uint32_t>(mc_addr[5]) << shift));
}

void fumo_update_mc_addr_list_generic(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count)
{
    Trace(__func__);
    std::memset(hw->mac.mta_shadow, 0, sizeof(hw->mac.mta_shadow));
    const uint32_t registers = MtaRegisters(hw);
    if (registers == 0) {
        return;
    }
    if (mc_addr_list != nullptr) {
        for (uint32_t i = 0; i < mc_addr_count; i++) {
            const uint32_t hash = fumo_hash_mc_addr_generic(hw, mc_addr_list + FUMO_ETH_ADDR_LEN * i);
            const uint32_t reg = (hash >> 5) & (registers - 1);
            hw->mac.mta_shadow[reg] |= 1u << (hash & 0x1F);
        }
    }
    const uint32_t base = fumo_array_register_base(hw, kMta);
    for (uint32_t i = registers; i-- > 0;) {
        fumo_write_reg(hw, base + 4 * i, hw->mac.mta_shadow[i]);
    }
    fumo_write_flush(hw);
}

int32_t fumo_check_alt_mac_addr_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t word = 0;
    int32_t status = fumo_read_nvm(hw, kNvmCompatibility, 1, &word);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    if (!HasAlternateMacAddress(hw->mac.type)) {
        return FUMO_SUCCESS;
    }
    uint16_t pointer = 0;
    status = fumo_read_nvm(hw, kNvmAltMacAddrPtr, 1, &pointer);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    if (pointer == 0 || pointer == kNvmPointerAbsent) {
        return FUMO_SUCCESS;
    }
    if (hw->bus.func >= 1 && hw->bus.func <= 3) {
        pointer = static_cast<uint16_t>(pointer + kAltMacAddrPortStride * hw->bus.func);
    }
    uint8_t alt[FUMO_ETH_ADDR_LEN] = {};
    for (uint16_t i = 0; i < FUMO_ETH_ADDR_LEN / 2; i++) {
        status = fumo_read_nvm(hw, static_cast<uint16_t>(pointer + i), 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
        alt[2 * i] = static_cast<uint8_t>(word);
        alt[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    if ((alt[0] & kMulticastBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Ignoring Alternate Mac Address with MC bit set\n", __func__);
        return FUMO_SUCCESS;
    }
    static_cast<void>(fumo_rar_set(hw, alt, 0));
    return FUMO_SUCCESS;
}

int32_t fumo_null_rar_set(fumo_hw *, uint8_t *, uint32_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

void fumo_null_mac_addr(fumo_hw *, uint8_t *) { Trace(__func__); }

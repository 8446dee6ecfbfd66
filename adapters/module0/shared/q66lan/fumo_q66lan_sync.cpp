// The server chipset LAN MAC's share of its resources with the firmware:
// SW_FW_SYNC under the hardware semaphore, the PHY, MAC CSR and NVM locks
// built on it, and the NVM write with its word fix-ups.
#include "fumo_q66lan.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint16_t kWordWithBit12 = 25;
constexpr uint16_t kWord25Set = 0x1000;     // bit 12
constexpr uint16_t kWordWithBits9To6 = 27;
constexpr uint16_t kWord27Clear = 0x03C0;   // bits 9-6

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint16_t PhyMaskOfPort(const fumo_hw *hw)
{
    return hw->bus.func != 0 ? FUMO_Q66LAN_SWFW_PHY1 : FUMO_Q66LAN_SWFW_PHY0;
}

} // namespace

int32_t fumo_acquire_swfw_sync_Q66lan(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    const uint32_t software = mask;
    const uint32_t firmware = software << FUMO_Q66LAN_SWFW_FIRMWARE_SHIFT;
    for (uint32_t attempt = 0; attempt < FUMO_Q66LAN_SWFW_ATTEMPTS; attempt++) {
        if (fumo_get_hw_semaphore_generic(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_SWFW_SYNC;
        }
        const uint32_t swfw_sync = fumo_read_reg(hw, FUMO_Q66LAN_SW_FW_SYNC);
        if ((swfw_sync & (software | firmware)) == 0) {
            fumo_write_reg(hw, FUMO_Q66LAN_SW_FW_SYNC, swfw_sync | software);
            fumo_put_hw_semaphore_generic(hw);
            return FUMO_SUCCESS;
        }
        // The holder needs the hardware semaphore to let go: give it back
        // while waiting.
        fumo_put_hw_semaphore_generic(hw);
        KepDelayMilliseconds(FUMO_Q66LAN_SWFW_WAIT_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access resource, SW_FW_SYNC timeout.\n", __func__);
    return FUMO_ERR_SWFW_SYNC;
}

void fumo_release_swfw_sync_Q66lan(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    bool locked = false;
    for (uint32_t attempt = 0; attempt < FUMO_Q66LAN_SWFW_RELEASE_ATTEMPTS && !locked; attempt++) {
        locked = fumo_get_hw_semaphore_generic(hw) == FUMO_SUCCESS;
    }
    if (!locked) {
        // A bit left taken would lock the firmware out until the next reset.
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware semaphore unavailable, releasing SW_FW_SYNC bits 0x%04X without it.\n",
                      __func__, static_cast<unsigned>(mask));
    }
    const uint32_t swfw_sync = fumo_read_reg(hw, FUMO_Q66LAN_SW_FW_SYNC);
    fumo_write_reg(hw, FUMO_Q66LAN_SW_FW_SYNC, swfw_sync & ~static_cast<uint32_t>(mask));
    if (locked) {
        fumo_put_hw_semaphore_generic(hw);
    }
}

int32_t fumo_acquire_phy_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_acquire_swfw_sync_Q66lan(hw, PhyMaskOfPort(hw));
}

void fumo_release_phy_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_swfw_sync_Q66lan(hw, PhyMaskOfPort(hw));
}

int32_t fumo_acquire_mac_csr_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_acquire_swfw_sync_Q66lan(hw, FUMO_Q66LAN_SWFW_MAC_CSR);
}

void fumo_release_mac_csr_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_swfw_sync_Q66lan(hw, FUMO_Q66LAN_SWFW_MAC_CSR);
}

int32_t fumo_acquire_nvm_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    int32_t status = fumo_acquire_swfw_sync_Q66lan(hw, FUMO_Q66LAN_SWFW_NVM);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_acquire_nvm_generic(hw);
    if (status != FUMO_SUCCESS) {
        fumo_release_swfw_sync_Q66lan(hw, FUMO_Q66LAN_SWFW_NVM);
    }
    return status;
}

void fumo_release_nvm_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_nvm_generic(hw);
    fumo_release_swfw_sync_Q66lan(hw, FUMO_Q66LAN_SWFW_NVM);
}

void fumo_validate_nvm_bits_Q66lan(uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return;
    }
    const uint32_t first = offset;
    const uint32_t end = first + words;
    if (kWordWithBit12 >= first && kWordWithBit12 < end) {
        data[kWordWithBit12 - first] = static_cast<uint16_t>(data[kWordWithBit12 - first] | kWord25Set);
    }
    if (kWordWithBits9To6 >= first && kWordWithBits9To6 < end) {
        data[kWordWithBits9To6 - first] = static_cast<uint16_t>(data[kWordWithBits9To6 - first] & ~kWord27Clear);
    }
}

int32_t fumo_write_nvm_Q66lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    fumo_validate_nvm_bits_Q66lan(offset, words, data);
    return fumo_write_nvm_spi(hw, offset, words, data);
}

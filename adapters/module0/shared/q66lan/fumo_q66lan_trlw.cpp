// The Trallow MAC-PHY interconnect of the server chipset LAN MAC: its
// register access through the Trallow control register under the MAC CSR
// lock, and the interconnect settings that follow the link speed.
#include "fumo_q66lan.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q66lan_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q66lan_regs;

namespace {

constexpr uint32_t kStableReadAttempts = 5;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint32_t Command(uint32_t offset)
{
    return (offset & FUMO_Q66LAN_TRLW_OFFSET_MASK) << FUMO_Q66LAN_TRLW_OFFSET_SHIFT;
}

// The gap of the inter-packet gap register's transmit time field.
void SetTransmitGap(fumo_hw *hw, uint32_t gap)
{
    fumo_write_reg(hw, kTipg, (fumo_read_reg(hw, kTipg) & ~kTipgIpgtMask) | gap);
}

// Page 193 register 16 read twice per attempt until both reads agree (at
// most five attempts; the last read stands), then bit 11 set or cleared.
int32_t SetPage193Reg16Bit11(fumo_hw *hw, bool set)
{
    constexpr uint16_t kBit11 = 0x0800;
    uint16_t first = 0;
    uint16_t second = 0;
    for (uint32_t attempt = 0; attempt < kStableReadAttempts; attempt++) {
        int32_t status = fumo_read_phy_reg(hw, FUMO_Q67_PAGE193_REG16, &first);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        status = fumo_read_phy_reg(hw, FUMO_Q67_PAGE193_REG16, &second);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (first == second) {
            break;
        }
    }
    const uint16_t value = static_cast<uint16_t>(set ? (second | kBit11) : (second & ~kBit11));
    return fumo_write_phy_reg(hw, FUMO_Q67_PAGE193_REG16, value);
}

} // namespace

int32_t fumo_read_trlw_reg_Q66lan(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = fumo_acquire_mac_csr_Q66lan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, FUMO_Q66LAN_TRLW_CTRL, Command(offset) | FUMO_Q66LAN_TRLW_READ_ENABLE);
    fumo_write_flush(hw);
    KepDelayMicroseconds(FUMO_Q66LAN_TRLW_SETTLE_US);
    *data = static_cast<uint16_t>(fumo_read_reg(hw, FUMO_Q66LAN_TRLW_CTRL) & FUMO_Q66LAN_TRLW_DATA_MASK);
    fumo_release_mac_csr_Q66lan(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_write_trlw_reg_Q66lan(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    const int32_t status = fumo_acquire_mac_csr_Q66lan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, FUMO_Q66LAN_TRLW_CTRL, Command(offset) | data);
    fumo_write_flush(hw);
    KepDelayMicroseconds(FUMO_Q66LAN_TRLW_SETTLE_US);
    fumo_release_mac_csr_Q66lan(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_cfg_on_link_up_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        return FUMO_SUCCESS;
    }
    uint16_t speed = 0;
    uint16_t duplex = 0;
    const int32_t status = fumo_get_speed_and_duplex_copper_generic(hw, &speed, &duplex);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return speed == FUMO_SPEED_1000 ? fumo_cfg_trlw_1000_Q66lan(hw) : fumo_cfg_trlw_10_100_Q66lan(hw, duplex);
}

int32_t fumo_cfg_trlw_10_100_Q66lan(fumo_hw *hw, uint16_t duplex)
{
    Trace(__func__);
    const int32_t status = fumo_write_trlw_reg_Q66lan(hw, kTrlw16, kTrlw16TenHundred);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    SetTransmitGap(hw, kTipgIpgt10100);
    return SetPage193Reg16Bit11(hw, duplex == FUMO_HALF_DUPLEX);
}

int32_t fumo_cfg_trlw_1000_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_write_trlw_reg_Q66lan(hw, kTrlw16, kTrlw16Gigabit);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    SetTransmitGap(hw, kTipgIpgt1000);
    return SetPage193Reg16Bit11(hw, false);
}

// The side roads to a PHY: the Trallow MAC-PHY interconnect's control
// register, the mPHY address/data register pair (16-bit address, 32-bit
// data) and the clause-22 indirect MMD registers 13/14.
#include "fumo_phy.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kTrlwRegMask = 0x1Fu;
constexpr uint32_t kTrlwRegShift = 16;
constexpr uint32_t kTrlwCommandMask = 0x1FFFFFu;
constexpr uint32_t kTrlwDataMask = 0xFFFFu;
constexpr uint32_t kTrlwSettleUs = 2;
constexpr uint32_t kStatus = 0x00008;          // device status, read to flush a write
constexpr uint32_t kMphyReadyDelayUs = 20;
constexpr uint32_t kMphyAddressMask = 0xFFFFu;
constexpr uint32_t kMphyKeptBits = 0xFFFF0000u; // the control bits kept around an address

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

int32_t TrlwAccess(fumo_hw *hw, uint32_t Offset, uint16_t *Data, bool Read, bool Locked)
{
    if (!Locked) {
        const int32_t status = fumo_acquire_phy(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (Read) {
        fumo_write_reg(hw, FUMO_TRLW_CTRL, ((Offset & kTrlwRegMask) << kTrlwRegShift) | FUMO_TRLW_READ_ENABLE);
        (void)fumo_read_reg(hw, kStatus);
        KepDelayMicroseconds(kTrlwSettleUs);
        *Data = static_cast<uint16_t>(fumo_read_reg(hw, FUMO_TRLW_CTRL) & kTrlwDataMask);
    } else {
        fumo_write_reg(hw, FUMO_TRLW_CTRL, ((Offset << kTrlwRegShift) & kTrlwCommandMask) | *Data);
        (void)fumo_read_reg(hw, kStatus);
        KepDelayMicroseconds(kTrlwSettleUs);
    }
    if (!Locked) {
        fumo_release_phy(hw);
    }
    return FUMO_SUCCESS;
}

// The mPHY window: opened (when the hardware has access disabled),
// addressed, the data moved, and access disabled again.
int32_t MphyAccess(fumo_hw *hw, uint32_t Address, uint32_t *Data, bool Read, bool LineOverride)
{
    if (!fumo_is_mphy_ready(hw)) {
        return FUMO_ERR_PHY;
    }
    uint32_t control = fumo_read_reg(hw, FUMO_MPHY_ADDR_CTRL);
    bool reopened = false;
    if ((control & FUMO_MPHY_ACCESS_DISABLED) != 0) {
        control |= FUMO_MPHY_ENABLE_ACCESS;
        fumo_write_reg(hw, FUMO_MPHY_ADDR_CTRL, control);
        reopened = true;
    }
    if (!fumo_is_mphy_ready(hw)) {
        return FUMO_ERR_PHY;
    }
    uint32_t addressed = (control & kMphyKeptBits) & ~FUMO_MPHY_ADDRESS_OVERRIDE;
    if (!Read && LineOverride) {
        addressed |= FUMO_MPHY_ADDRESS_OVERRIDE;
    }
    fumo_write_reg(hw, FUMO_MPHY_ADDR_CTRL, addressed | (Address & kMphyAddressMask));
    if (!fumo_is_mphy_ready(hw)) {
        return FUMO_ERR_PHY;
    }
    if (Read) {
        *Data = fumo_read_reg(hw, FUMO_MPHY_DATA);
    } else {
        fumo_write_reg(hw, FUMO_MPHY_DATA, *Data);
    }
    if (reopened && !fumo_is_mphy_ready(hw)) {
        return FUMO_ERR_PHY;
    }
    fumo_write_reg(hw, FUMO_MPHY_ADDR_CTRL, FUMO_MPHY_ACCESS_DISABLED);
    return FUMO_SUCCESS;
}

} // namespace

// ---- Trallow ---------------------------------------------------------------------------

int32_t __fumo_read_trlw_reg(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    return TrlwAccess(hw, offset, data, true, locked);
}

int32_t __fumo_write_trlw_reg(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked)
{
    Trace(__func__);
    return TrlwAccess(hw, offset, &data, false, locked);
}

int32_t fumo_read_trlw_reg_generic(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_trlw_reg(hw, offset, data, false);
}

int32_t fumo_write_trlw_reg_generic(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_trlw_reg(hw, offset, data, false);
}

int32_t fumo_read_trlw_reg_locked(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_trlw_reg(hw, offset, data, true);
}

int32_t fumo_write_trlw_reg_locked(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_trlw_reg(hw, offset, data, true);
}

// ---- mPHY ------------------------------------------------------------------------------

bool fumo_is_mphy_ready(fumo_hw *hw)
{
    for (uint32_t read = 0; read < 2; read++) {
        if (read != 0) {
            KepDelayMicroseconds(kMphyReadyDelayUs);
        }
        if ((fumo_read_reg(hw, FUMO_MPHY_ADDR_CTRL) & FUMO_MPHY_BUSY) == 0) {
            return true;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ERROR READING mPHY control register, phy is busy.\n", __func__);
    return false;
}

// The read takes the override flag for symmetry with the write; a read
// always addresses without the override.
int32_t fumo_read_phy_reg_mphy(fumo_hw *hw, uint32_t address, uint32_t *data, bool line_override)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    return MphyAccess(hw, address, data, true, line_override);
}

int32_t fumo_write_phy_reg_mphy(fumo_hw *hw, uint32_t address, uint32_t data, bool line_override)
{
    Trace(__func__);
    return MphyAccess(hw, address, &data, false, line_override);
}

// ---- MMD -------------------------------------------------------------------------------

int32_t __fumo_access_xmdio_reg(fumo_hw *hw, uint16_t address, uint8_t dev_addr, uint16_t *data, bool read)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    int32_t status = fumo_write_phy_reg(hw, FUMO_PHY_REG_MMD_CTRL, dev_addr);
    if (status == FUMO_SUCCESS) {
        status = fumo_write_phy_reg(hw, FUMO_PHY_REG_MMD_DATA, address);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_write_phy_reg(hw, FUMO_PHY_REG_MMD_CTRL,
                                    static_cast<uint16_t>(FUMO_PHY_MMD_DATA_NO_INCREMENT | dev_addr));
    }
    if (status == FUMO_SUCCESS) {
        status = read ? fumo_read_phy_reg(hw, FUMO_PHY_REG_MMD_DATA, data)
                      : fumo_write_phy_reg(hw, FUMO_PHY_REG_MMD_DATA, *data);
    }
    if (status == FUMO_SUCCESS) {
        // Back to plain register access.
        status = fumo_write_phy_reg(hw, FUMO_PHY_REG_MMD_CTRL, 0);
    }
    return status;
}

int32_t fumo_read_xmdio_reg(fumo_hw *hw, uint16_t addr, uint8_t dev_addr, uint16_t *data)
{
    return __fumo_access_xmdio_reg(hw, addr, dev_addr, data, true);
}

int32_t fumo_write_xmdio_reg(fumo_hw *hw, uint16_t addr, uint8_t dev_addr, uint16_t data)
{
    return __fumo_access_xmdio_reg(hw, addr, dev_addr, &data, false);
}

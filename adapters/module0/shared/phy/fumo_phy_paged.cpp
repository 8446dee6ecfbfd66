// The paged PHY families on top of MDIC: m88 (no paging), KYT (register 31
// takes the whole offset), Q79 (register 22 takes the offset's upper half)
// and GPY (MMD for offsets with a device). The plain accessors take the PHY
// semaphore through the acquire operation and release it.
#include "fumo_phy.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kQ79PageShift = 16;
constexpr uint32_t kQ79RegMask = 0xFFFFu;
constexpr uint32_t kGpyDeviceShift = 16;
constexpr uint32_t kGpyDeviceMask = 0xFFu;
constexpr uint32_t kGpyAddressMask = 0xFFFFu;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Runs one register access under the PHY semaphore, taking and releasing it
// unless the caller already holds it.
template <typename Access>
int32_t WithPhySemaphore(fumo_hw *hw, bool held, Access access)
{
    if (!held) {
        const int32_t status = fumo_acquire_phy(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    const int32_t status = access();
    if (!held) {
        fumo_release_phy(hw);
    }
    return status;
}

// Selects a page through its page register, then runs the access on the page.
template <typename Access>
int32_t AfterPageSelect(fumo_hw *hw, bool select, uint32_t page_reg, uint16_t page, Access access)
{
    if (select) {
        const int32_t status = fumo_write_phy_reg_mdic(hw, page_reg, page);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return access();
}

} // namespace

// ---- m88 -------------------------------------------------------------------------------

int32_t fumo_read_phy_reg_m88(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    return WithPhySemaphore(hw, false, [&] { return fumo_read_phy_reg_mdic(hw, offset & FUMO_MDIC_MAX_REG, data); });
}

int32_t fumo_write_phy_reg_m88(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    return WithPhySemaphore(hw, false, [&] { return fumo_write_phy_reg_mdic(hw, offset & FUMO_MDIC_MAX_REG, data); });
}

// ---- KYT -------------------------------------------------------------------------------

int32_t fumo_set_page_kyt(fumo_hw *hw, uint16_t page)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Setting page %d (0x%x)\n", __func__, page >> FUMO_PHY_PAGE_SHIFT, page);
    hw->phy.addr = 1;
    return fumo_write_phy_reg_mdic(hw, FUMO_PHY_REG_PAGE_31, page);
}

int32_t __fumo_read_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t *data, bool locked)
{
    Trace(__func__);
    return WithPhySemaphore(hw, locked, [&] {
        const bool paged = offset > FUMO_PHY_MAX_UNPAGED_REG;
        return AfterPageSelect(hw, paged, FUMO_PHY_REG_PAGE_31, static_cast<uint16_t>(offset),
                               [&] { return fumo_read_phy_reg_mdic(hw, offset & FUMO_MDIC_MAX_REG, data); });
    });
}

int32_t __fumo_write_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t data, bool locked)
{
    Trace(__func__);
    return WithPhySemaphore(hw, locked, [&] {
        const bool paged = offset > FUMO_PHY_MAX_UNPAGED_REG;
        return AfterPageSelect(hw, paged, FUMO_PHY_REG_PAGE_31, static_cast<uint16_t>(offset),
                               [&] { return fumo_write_phy_reg_mdic(hw, offset & FUMO_MDIC_MAX_REG, data); });
    });
}

int32_t fumo_read_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_phy_reg_kyt(hw, offset, data, false);
}

int32_t fumo_write_phy_reg_kyt(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_phy_reg_kyt(hw, offset, data, false);
}

int32_t fumo_read_phy_reg_kyt_locked(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return __fumo_read_phy_reg_kyt(hw, offset, data, true);
}

int32_t fumo_write_phy_reg_kyt_locked(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return __fumo_write_phy_reg_kyt(hw, offset, data, true);
}

// ---- Q79 -------------------------------------------------------------------------------

int32_t fumo_read_phy_reg_q79(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    return WithPhySemaphore(hw, false, [&] {
        return AfterPageSelect(hw, true, FUMO_PHY_REG_PAGE_22, static_cast<uint16_t>(offset >> kQ79PageShift),
                               [&] { return fumo_read_phy_reg_mdic(hw, offset & kQ79RegMask, data); });
    });
}

int32_t fumo_write_phy_reg_q79(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    return WithPhySemaphore(hw, false, [&] {
        return AfterPageSelect(hw, true, FUMO_PHY_REG_PAGE_22, static_cast<uint16_t>(offset >> kQ79PageShift),
                               [&] { return fumo_write_phy_reg_mdic(hw, offset & kQ79RegMask, data); });
    });
}

// ---- GPY -------------------------------------------------------------------------------

int32_t fumo_read_phy_reg_gpy(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    const uint32_t device = (offset >> kGpyDeviceShift) & kGpyDeviceMask;
    if (device != 0) {
        return fumo_read_xmdio_reg(hw, static_cast<uint16_t>(offset & kGpyAddressMask), static_cast<uint8_t>(device),
                                   data);
    }
    return WithPhySemaphore(hw, false, [&] { return fumo_read_phy_reg_mdic(hw, offset & kGpyAddressMask, data); });
}

int32_t fumo_write_phy_reg_gpy(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    const uint32_t device = (offset >> kGpyDeviceShift) & kGpyDeviceMask;
    if (device != 0) {
        return fumo_write_xmdio_reg(hw, static_cast<uint16_t>(offset & kGpyAddressMask), static_cast<uint8_t>(device),
                                    data);
    }
    return WithPhySemaphore(hw, false, [&] { return fumo_write_phy_reg_mdic(hw, offset & kGpyAddressMask, data); });
}

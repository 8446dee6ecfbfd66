// PHY discovery: the MDIO address (searched, or the one the firmware
// selected), the identifier and revision from 1.2 and 1.3, and the PHY type
// the identifier gives.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_phy.h"

namespace {

struct PhyIdRow {
    uint32_t id;
    uint32_t type;
};

// Identifiers are matched exactly; any other gives TESK_PHY_TYPE_UNKNOWN.
constexpr PhyIdRow kPhyIds[] = {
    {TESK_PHY_ID_TNX, TESK_PHY_TYPE_TNX},
    {TESK_PHY_ID_COPPER_A, TESK_PHY_TYPE_GENERIC_COPPER},
    {TESK_PHY_ID_COPPER_B, TESK_PHY_TYPE_GENERIC_COPPER},
    {TESK_PHY_ID_COPPER_C, TESK_PHY_TYPE_GENERIC_COPPER},
    {TESK_PHY_ID_EXT_10GBASE_T_DUAL, TESK_PHY_TYPE_EXT_10GBASE_T},
    {TESK_PHY_ID_EXT_10GBASE_T_SINGLE, TESK_PHY_TYPE_EXT_10GBASE_T},
    {TESK_PHY_ID_EXT_1000BASE_T_A, TESK_PHY_TYPE_EXT_1000BASE_T},
    {TESK_PHY_ID_EXT_1000BASE_T_B, TESK_PHY_TYPE_EXT_1000BASE_T},
    {TESK_PHY_ID_QT, TESK_PHY_TYPE_QT},
    {TESK_PHY_ID_NL, TESK_PHY_TYPE_NL},
};

// The PHY semaphore of the port (port 1 or port 0).
uint32_t PortPhySemaphore(tesk_hw *hw) { return hw->bus.lan_id != 0 ? TESK_GSSR_PHY1_SM : TESK_GSSR_PHY0_SM; }

// Discovery reads through the read_reg slot itself: the dispatch function
// would identify the PHY first.
int32_t ReadReg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *value)
{
    return hw->phy.ops.read_reg != nullptr ? hw->phy.ops.read_reg(hw, reg_addr, device_type, value)
                                           : TESK_NOT_IMPLEMENTED;
}

} // namespace

uint32_t tesk_get_phy_type_from_id(uint32_t phy_id)
{
    uint32_t type = TESK_PHY_TYPE_UNKNOWN;
    for (const PhyIdRow &row : kPhyIds) {
        if (row.id == phy_id) {
            type = row.type;
            break;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: phy type found is %d\n", __func__, static_cast<int>(type));
    return type;
}

bool tesk_validate_phy_addr(tesk_hw *hw, uint32_t phy_addr)
{
    uint16_t phy_id = 0;
    hw->phy.addr = phy_addr;
    (void)ReadReg(hw, TESK_MDIO_PHY_ID_HIGH, TESK_MDIO_MMD_PMA_PMD, &phy_id);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY ID HIGH is 0x%04X\n", __func__, phy_id);
    return phy_id != 0 && phy_id != 0xFFFF;
}

int32_t tesk_get_phy_id(tesk_hw *hw)
{
    uint16_t high = 0;
    uint16_t low = 0;
    int32_t status = ReadReg(hw, TESK_MDIO_PHY_ID_HIGH, TESK_MDIO_MMD_PMA_PMD, &high);
    if (status == TESK_SUCCESS) {
        hw->phy.id = static_cast<uint32_t>(high) << 16;
        status = ReadReg(hw, TESK_MDIO_PHY_ID_LOW, TESK_MDIO_MMD_PMA_PMD, &low);
        hw->phy.id |= low & ~TESK_PHY_REVISION_MASK;
        hw->phy.revision = low & TESK_PHY_REVISION_MASK;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY_ID_HIGH 0x%04X, PHY_ID_LOW 0x%04X\n", __func__, high, low);
    return status;
}

bool tesk_probe_phy(tesk_hw *hw, uint16_t phy_addr)
{
    if (!tesk_validate_phy_addr(hw, phy_addr)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to validate PHY address 0x%04X\n", __func__, phy_addr);
        return false;
    }
    if (tesk_get_phy_id(hw) != TESK_SUCCESS) {
        return false;
    }
    hw->phy.type = tesk_get_phy_type_from_id(hw->phy.id);
    if (hw->phy.type == TESK_PHY_TYPE_UNKNOWN) {
        // An unlisted PHY: copper when its extended abilities show 10GBASE-T
        // or 1000BASE-T.
        uint16_t ext_ability = 0;
        (void)ReadReg(hw, TESK_MDIO_PHY_EXT_ABILITY, TESK_MDIO_MMD_PMA_PMD, &ext_ability);
        hw->phy.type = (ext_ability & (TESK_MDIO_PHY_10GBASET_ABILITY | TESK_MDIO_PHY_1000BASET_ABILITY)) != 0
                           ? TESK_PHY_TYPE_UNLISTED_COPPER
                           : TESK_PHY_TYPE_GENERIC;
    }
    return true;
}

int32_t tesk_identify_phy_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->phy.phy_semaphore_mask == 0) {
        hw->phy.phy_semaphore_mask = PortPhySemaphore(hw);
    }
    if (hw->phy.type != TESK_PHY_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    if (hw->phy.nw_mng_if_sel != 0) {
        // The firmware selected the address: only that one is probed.
        uint16_t phy_addr = static_cast<uint16_t>((hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_MASK) >>
                                                  TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_SHIFT);
        return tesk_probe_phy(hw, phy_addr) ? TESK_SUCCESS : TESK_ERR_PHY_ADDR_INVALID;
    }
    for (uint16_t phy_addr = 0; phy_addr < TESK_MAX_PHY_ADDR; phy_addr++) {
        if (tesk_probe_phy(hw, phy_addr)) {
            return TESK_SUCCESS;
        }
    }
    hw->phy.addr = 0;
    if (hw->phy.type == TESK_PHY_TYPE_UNKNOWN && hw->mac.type == tesk_mac_J47) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to read PHY dev ID from HW, assuming default.\n", __func__);
        hw->phy.id = TESK_PHY_ID_J47_DEFAULT;
        // The table lists only the identifier with a clear revision, so the
        // type stays unknown.
        hw->phy.type = tesk_get_phy_type_from_id(hw->phy.id);
        return TESK_SUCCESS;
    }
    return TESK_ERR_PHY_ADDR_INVALID;
}

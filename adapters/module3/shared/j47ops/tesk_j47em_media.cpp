// What the embedded MACs answer about themselves: the media of each board,
// the bus facts, the link capabilities and physical layers of each PHY
// type, the firmware's interface selection (NW_MNG_IF_SEL) and the MAC
// control bit some boards want.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_port_services.h"
#include "tesk_sfp.h"

namespace {
constexpr uint16_t kFiberDevices[] = {0x15AC, 0x15C4, 0x15CA, 0x15CC, 0x15CE};
constexpr uint16_t kCopperDevices[] = {0x15AD, 0x15AE, 0x15C8, 0x15E4, 0x15E5};
constexpr uint16_t kBackplaneDevices[] = {0x15A7, 0x15AA, 0x15AB, 0x15B0, 0x15C2, 0x15C3};
constexpr uint16_t kSgmiiDevices[] = {0x15C6, 0x15C7};
constexpr uint16_t kKx1gDevice = 0x15C3;
constexpr uint32_t kSpeeds10And1 = TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL;
constexpr uint32_t kSpeedsKx4 = kSpeeds10And1 | TESK_LINK_SPEED_2_5GB_FULL;
constexpr uint32_t kBusUnknown = 0;

// Physical-layer bits.
constexpr uint64_t kLayer10GBaseT = 0x1;
constexpr uint64_t kLayer1000BaseT = 0x2;
constexpr uint64_t kLayer100BaseTx = 0x4;
constexpr uint64_t kLayer10GBaseKx4 = 0x80;
constexpr uint64_t kLayer1000BaseKx = 0x200;
constexpr uint64_t kLayer10GBaseKr = 0x800;
constexpr uint64_t kLayer2500BaseKx = 0x10000;
constexpr uint64_t kLayer10BaseT = 0x8000;

// Boards whose interface selection the firmware sets to a known value.
struct ExpectedSelect {
    uint16_t device_id;
    uint32_t value;
};
constexpr ExpectedSelect kExpectedSelects[] = {
    {0x15C2, 0x500}, {0x15C3, 0x500}, {0x15C4, 0x20000001}, {0x15CE, 0x290020FB}};

constexpr uint16_t kMacControlClear[] = {0x15AD, 0x15C6, 0x15C7, 0x15C8, 0x15CA, 0x15CE};
constexpr uint16_t kMacControlSet[] = {0x15E4, 0x15E5};

bool Kr2500(const tesk_hw *hw)
{
    return hw->mac.type == tesk_mac_J47EM_a && (hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_PHY_SPEED_2_5G) != 0;
}
} // namespace

uint32_t tesk_get_media_type_J47em(tesk_hw *hw)
{
    if (tesk_device_listed(kFiberDevices, hw->device_id)) {
        return TESK_MEDIA_TYPE_FIBER;
    }
    if (tesk_device_listed(kCopperDevices, hw->device_id)) {
        return TESK_MEDIA_TYPE_COPPER_PHY;
    }
    if (tesk_device_listed(kBackplaneDevices, hw->device_id)) {
        return TESK_MEDIA_TYPE_BACKPLANE;
    }
    if (tesk_device_listed(kSgmiiDevices, hw->device_id)) {
        hw->phy.type = TESK_PHY_TYPE_SGMII;
        return TESK_MEDIA_TYPE_BACKPLANE;
    }
    return TESK_MEDIA_TYPE_UNKNOWN;
}

int32_t tesk_get_bus_info_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->bus.width = kBusUnknown;
    hw->bus.speed = kBusUnknown;
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
    return TESK_SUCCESS;
}

int32_t tesk_get_link_capabilities_J47em(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    }
    if (hw->phy.type == TESK_PHY_TYPE_FW) {
        *speed = hw->phy.speeds_supported;
        *autoneg = true;
        return TESK_SUCCESS;
    }
    if (hw->phy.media_type == TESK_MEDIA_TYPE_FIBER) {
        *autoneg = false;
        if (hw->phy.sfp_type >= TESK_SFP_TYPE_1G_SX_CORE0 && hw->phy.sfp_type <= TESK_SFP_TYPE_1G_LX_CORE1) {
            *speed = TESK_LINK_SPEED_1GB_FULL;
        } else {
            *speed = hw->phy.multispeed_fiber ? kSpeeds10And1 : TESK_LINK_SPEED_10GB_FULL;
        }
        return TESK_SUCCESS;
    }
    *autoneg = true;
    switch (hw->phy.type) {
    case TESK_PHY_TYPE_KR:
        *speed = Kr2500(hw) ? TESK_LINK_SPEED_2_5GB_FULL
                 : hw->device_id == kKx1gDevice ? TESK_LINK_SPEED_1GB_FULL
                                                : kSpeeds10And1;
        break;
    case TESK_PHY_TYPE_KX4:
        *speed = kSpeedsKx4;
        break;
    case TESK_PHY_TYPE_XFI:
        *speed = kSpeeds10And1;
        *autoneg = false;
        break;
    case TESK_PHY_TYPE_EXT_1000BASE_T:
    case TESK_PHY_TYPE_SGMII:
        *speed = TESK_LINK_SPEED_1GB_FULL;
        break;
    default:
        *speed = kSpeeds10And1;
        break;
    }
    return TESK_SUCCESS;
}

uint64_t tesk_get_supported_physical_layer_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_identify_phy(hw);
    if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_FIBER) {
        return tesk_get_supported_phy_sfp_layer_generic(hw);
    }
    switch (hw->phy.type) {
    case TESK_PHY_TYPE_KR:
        if (hw->mac.type != tesk_mac_J47EM_a) {
            return kLayer10GBaseKr | kLayer1000BaseKx;
        }
        return Kr2500(hw) ? kLayer2500BaseKx
               : hw->device_id == kKx1gDevice ? kLayer1000BaseKx
                                              : kLayer10GBaseKr | kLayer1000BaseKx;
    case TESK_PHY_TYPE_KX4:
        return kLayer10GBaseKx4 | kLayer1000BaseKx;
    case TESK_PHY_TYPE_XFI:
        return kLayer10GBaseKr | kLayer1000BaseKx;
    case TESK_PHY_TYPE_EXT_10GBASE_T: {
        uint16_t ability = 0;
        (void)tesk_read_phy_reg(hw, TESK_MDIO_PHY_EXT_ABILITY, TESK_MDIO_MMD_PMA_PMD, &ability);
        uint64_t layers = 0;
        if ((ability & TESK_MDIO_PHY_10GBASET_ABILITY) != 0) {
            layers |= kLayer10GBaseT;
        }
        if ((ability & TESK_MDIO_PHY_1000BASET_ABILITY) != 0) {
            layers |= kLayer1000BaseT;
        }
        return layers;
    }
    case TESK_PHY_TYPE_EXT_1000BASE_T:
        return kLayer1000BaseT;
    case TESK_PHY_TYPE_SGMII:
        return kLayer1000BaseKx;
    case TESK_PHY_TYPE_FW: {
        uint64_t layers = 0;
        if ((hw->phy.speeds_supported & TESK_LINK_SPEED_1GB_FULL) != 0) {
            layers |= kLayer1000BaseT;
        }
        if ((hw->phy.speeds_supported & TESK_LINK_SPEED_100_FULL) != 0) {
            layers |= kLayer100BaseTx;
        }
        if ((hw->phy.speeds_supported & TESK_LINK_SPEED_10_FULL) != 0) {
            layers |= kLayer10BaseT;
        }
        return layers;
    }
    default:
        return 0;
    }
}

int32_t tesk_read_mng_if_sel_j47em(tesk_hw *hw)
{
    hw->phy.nw_mng_if_sel = tesk_read_reg(hw, TESK_NW_MNG_IF_SEL);
    if (hw->mac.type == tesk_mac_J47EM_a && (hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_MDIO_ACT) != 0) {
        hw->phy.addr = (hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_MASK) >>
                       TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_SHIFT;
    }
    const char *message = "%s: NW_MNG_IF_SEL value: 0x%08X for device: 0x%04X\n";
    for (const ExpectedSelect &expected : kExpectedSelects) {
        if (expected.device_id == hw->device_id && expected.value != hw->phy.nw_mng_if_sel) {
            message = "%s: Invalid NW_MNG_IF_SEL: 0x%08X for device: 0x%04X\n";
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, message, __func__, hw->phy.nw_mng_if_sel, hw->device_id);
    return TESK_SUCCESS;
}

void tesk_adjust_mac_control_j47em(tesk_hw *hw)
{
    const bool clear = tesk_device_listed(kMacControlClear, hw->device_id);
    const bool set = tesk_device_listed(kMacControlSet, hw->device_id);
    if (!clear && !set) {
        return;
    }
    const uint32_t value = tesk_read_reg(hw, TESK_MAC_CONTROL_ADJUST);
    tesk_write_reg(hw, TESK_MAC_CONTROL_ADJUST,
                   set ? value | TESK_MAC_CONTROL_ADJUST_BIT : value & ~TESK_MAC_CONTROL_ADJUST_BIT);
}

uint32_t tesk_port_phy_semaphore(const tesk_hw *hw)
{
    return hw->bus.lan_id == 0 ? TESK_GSSR_PHY0_SM : TESK_GSSR_PHY1_SM;
}

// Copper link set-up of the generic PHY and of the J21 generation's copper
// PHY: the speeds the PHY supports, the autonegotiation advertisement, the
// J21 PHY's link state, and the firmware-version words.
#include "tesk_common.h"
#include "tesk_phy.h"

namespace {

// The speeds the link set-up advertises.
constexpr uint32_t kCopperSpeeds = TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_5GB_FULL | TESK_LINK_SPEED_2_5GB_FULL |
                                   TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_10_FULL;

// Both masks have to name the speed. With 10G and 1G advertised but 1G alone supported, only 1G
// passes. The supported mask is filled by tesk_get_copper_link_capabilities_generic, which has to
// run first.
bool AdvertisedAndSupported(const tesk_hw *hw, uint32_t speed)
{
    return (hw->phy.autoneg_advertised & speed) != 0 && (hw->phy.speeds_supported & speed) != 0;
}

// Sets or clears the bits in a PHY register (read, modify, write; the
// access statuses are not checked).
void UpdateBits(tesk_hw *hw, uint32_t reg, uint32_t device, uint16_t clear, uint16_t set)
{
    uint16_t value = 0;
    (void)tesk_read_phy_reg(hw, reg, device, &value);
    // Clearing comes before setting, so one call can replace a whole field: 0x0181 with clear
    // 0x0180 and set 0x0100 becomes 0x0101. Bits outside both masks keep their value.
    value = static_cast<uint16_t>((value & ~clear) | set);
    (void)tesk_write_phy_reg(hw, reg, device, value);
}

// A speed that is not wanted gives 0 here while its bit stays in the caller's clear mask, and that
// is how UpdateBits withdraws it.
uint16_t BitIf(bool on, uint16_t bit) { return on ? bit : 0; }

} // namespace

uint64_t tesk_get_copper_physical_layers(tesk_hw *hw)
{
    // Zero stands for no abilities, so a read that fails without storing a value yields no layers.
    // An ability word of 0x00A0 gives 1000BASE-T and 100BASE-TX, that is 0x6.
    uint16_t ability = 0;
    (void)tesk_read_phy_reg(hw, TESK_MDIO_PHY_EXT_ABILITY, TESK_MDIO_MMD_PMA_PMD, &ability);
    uint64_t layer = 0;
    if ((ability & TESK_MDIO_PHY_10GBASET_ABILITY) != 0) {
        layer |= TESK_PHYSICAL_LAYER_10GBASE_T;
    }
    if ((ability & TESK_MDIO_PHY_1000BASET_ABILITY) != 0) {
        layer |= TESK_PHYSICAL_LAYER_1000BASE_T;
    }
    if ((ability & TESK_MDIO_PHY_100BASETX_ABILITY) != 0) {
        layer |= TESK_PHYSICAL_LAYER_100BASE_TX;
    }
    return layer;
}

int32_t tesk_get_copper_link_capabilities_generic(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    *autoneg = true;
    int32_t status = TESK_SUCCESS;
    // Zero means not yet known. After one good read that finds a speed, later calls answer from
    // the record without touching the PHY. A failed read leaves the record at zero, so the caller
    // gets speed 0 with the error and the next call tries again.
    if (hw->phy.speeds_supported == 0) {
        uint16_t ability = 0;
        status = tesk_read_phy_reg(hw, TESK_MDIO_PHY_SPEED_ABILITY, TESK_MDIO_MMD_PMA_PMD, &ability);
        if (status == TESK_SUCCESS) {
            uint32_t speeds = 0;
            if ((ability & TESK_MDIO_PHY_SPEED_10G) != 0) {
                speeds |= TESK_LINK_SPEED_10GB_FULL;
            }
            if ((ability & TESK_MDIO_PHY_SPEED_1G) != 0) {
                speeds |= TESK_LINK_SPEED_1GB_FULL;
            }
            if ((ability & TESK_MDIO_PHY_SPEED_100M) != 0) {
                speeds |= TESK_LINK_SPEED_100_FULL;
            }
            // These two speeds come from the MAC type alone; no bit of the ability register is
            // tested for them.
            if (hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J63) {
                speeds |= TESK_LINK_SPEED_2_5GB_FULL | TESK_LINK_SPEED_5GB_FULL;
            }
            // These MACs lose 100M even when the PHY reports it: ability 0x0031 leaves 10G and 1G.
            if (hw->mac.type == tesk_mac_J47EM_x || hw->mac.type == tesk_mac_J47EM_a) {
                speeds &= ~TESK_LINK_SPEED_100_FULL;
            }
            // The MAC adjustments are stored with the result, so they need not be repeated when
            // the record is used directly.
            hw->phy.speeds_supported = speeds;
        }
    }
    *speed = hw->phy.speeds_supported;
    return status;
}

int32_t tesk_setup_phy_link_generic(tesk_hw *hw)
{
    // Both locals are thrown away. The call is made for its side effect of filling
    // speeds_supported, which AdvertisedAndSupported reads below.
    uint32_t speeds = 0;
    bool autoneg = false;
    (void)tesk_get_copper_link_capabilities_generic(hw, &speeds, &autoneg);

    UpdateBits(hw, TESK_MDIO_AUTO_NEG_10GBASE_T_CONTROL, TESK_MDIO_MMD_AUTO_NEG, TESK_MDIO_AUTO_NEG_10G_ADVT,
               BitIf(AdvertisedAndSupported(hw, TESK_LINK_SPEED_10GB_FULL), TESK_MDIO_AUTO_NEG_10G_ADVT));

    // The 1G, 2.5G and 5G bits share one register, so the masks are gathered first and written in
    // a single update. On J47 with 1G and 2.5G allowed, clear is 0x8C00 and set is 0x8400. Other
    // MACs leave the 2.5G and 5G bits as they were.
    uint16_t clear = TESK_MDIO_AUTO_NEG_1G_ADVT;
    uint16_t set = BitIf(AdvertisedAndSupported(hw, TESK_LINK_SPEED_1GB_FULL), TESK_MDIO_AUTO_NEG_1G_ADVT);
    if (hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J63) {
        clear |= TESK_MDIO_AUTO_NEG_5G_ADVT | TESK_MDIO_AUTO_NEG_2_5G_ADVT;
        set |= BitIf(AdvertisedAndSupported(hw, TESK_LINK_SPEED_5GB_FULL), TESK_MDIO_AUTO_NEG_5G_ADVT);
        set |= BitIf(AdvertisedAndSupported(hw, TESK_LINK_SPEED_2_5GB_FULL), TESK_MDIO_AUTO_NEG_2_5G_ADVT);
    }
    UpdateBits(hw, TESK_MDIO_AUTO_NEG_VENDOR_PROV_1, TESK_MDIO_MMD_AUTO_NEG, clear, set);

    // The mask also covers bit 0x0080, which is cleared here and not set again. The restart has to
    // follow all three updates so that negotiation uses the new advertisement.
    UpdateBits(hw, TESK_MDIO_AUTO_NEG_ADVT, TESK_MDIO_MMD_AUTO_NEG, TESK_MDIO_AUTO_NEG_10M_100M_MASK,
               BitIf(AdvertisedAndSupported(hw, TESK_LINK_SPEED_100_FULL), TESK_MDIO_AUTO_NEG_100M_ADVT));

    (void)tesk_restart_phy_autoneg(hw);
    return TESK_SUCCESS;
}

int32_t tesk_setup_phy_link_speed_generic(tesk_hw *hw, uint32_t speed, bool)
{
    // The new mask replaces the earlier advertisement instead of adding to it, and bits outside
    // kCopperSpeeds are dropped. The set-up then goes through the dispatch function, so the PHY's
    // own routine applies it. The wait argument is ignored, and success does not mean that the
    // link is up.
    hw->phy.autoneg_advertised = speed & kCopperSpeeds;
    (void)tesk_setup_phy_link(hw);
    return TESK_SUCCESS;
}

int32_t tesk_setup_phy_link_tnx(tesk_hw *hw)
{
    uint32_t speeds = 0;
    bool autoneg = false;
    (void)tesk_get_copper_link_capabilities_generic(hw, &speeds, &autoneg);
    const uint32_t advertised = hw->phy.autoneg_advertised;
    // A speed the PHY lacks leaves its register untouched, whereas tesk_setup_phy_link_generic
    // clears the bit in that case.
    if ((speeds & TESK_LINK_SPEED_10GB_FULL) != 0) {
        UpdateBits(hw, TESK_MDIO_AUTO_NEG_10GBASE_T_CONTROL, TESK_MDIO_MMD_AUTO_NEG, TESK_MDIO_AUTO_NEG_10G_ADVT,
                   BitIf((advertised & TESK_LINK_SPEED_10GB_FULL) != 0, TESK_MDIO_AUTO_NEG_10G_ADVT));
    }
    // This PHY keeps its 1G advertisement in 7.0x17, not in the vendor register 7.0xC400 that the
    // generic set-up uses.
    if ((speeds & TESK_LINK_SPEED_1GB_FULL) != 0) {
        UpdateBits(hw, TESK_MDIO_AUTO_NEG_1G_TNX, TESK_MDIO_MMD_AUTO_NEG, TESK_MDIO_AUTO_NEG_1G_TNX_ADVT,
                   BitIf((advertised & TESK_LINK_SPEED_1GB_FULL) != 0, TESK_MDIO_AUTO_NEG_1G_TNX_ADVT));
    }
    if ((speeds & TESK_LINK_SPEED_100_FULL) != 0) {
        UpdateBits(hw, TESK_MDIO_AUTO_NEG_ADVT, TESK_MDIO_MMD_AUTO_NEG, TESK_MDIO_AUTO_NEG_100M_ADVT,
                   BitIf((advertised & TESK_LINK_SPEED_100_FULL) != 0, TESK_MDIO_AUTO_NEG_100M_ADVT));
    }
    (void)tesk_restart_phy_autoneg(hw);
    return TESK_SUCCESS;
}

int32_t tesk_check_phy_link_tnx(tesk_hw *hw, uint32_t *speed, bool *link_up)
{
    *link_up = false;
    *speed = TESK_LINK_SPEED_10GB_FULL;
    // The wait comes before each read, so a link that stays down costs at least 10 times 10
    // microseconds. A failed read counts as one more poll without link.
    for (uint32_t i = 0; i < TESK_TNX_LINK_POLLS; i++) {
        KepDelayMicroseconds(TESK_TNX_LINK_POLL_US);
        uint16_t status = 0;
        int32_t read = tesk_read_phy_reg(hw, TESK_MDIO_TNX_LINK_STATUS, TESK_MDIO_MMD_VENDOR, &status);
        if (read == TESK_SUCCESS && (status & TESK_MDIO_TNX_LINK_UP) != 0) {
            *link_up = true;
            // Status 0x0018 means up at 1G and 0x0008 up at 10G. With the link down the speed
            // still says 10G and the return value is still success, so callers have to test
            // link_up first.
            if ((status & TESK_MDIO_TNX_LINK_1G) != 0) {
                *speed = TESK_LINK_SPEED_1GB_FULL;
            }
            break;
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_get_phy_firmware_version_tnx(tesk_hw *hw, uint16_t *firmware_version)
{
    // The register word is passed on undecoded. The generic form below differs only in reading
    // 30.0x20 instead of 30.0xB.
    return tesk_read_phy_reg(hw, TESK_MDIO_TNX_FW_REV, TESK_MDIO_MMD_VENDOR, firmware_version);
}

int32_t tesk_get_phy_firmware_version_generic(tesk_hw *hw, uint16_t *firmware_version)
{
    return tesk_read_phy_reg(hw, TESK_MDIO_PHY_FW_REV, TESK_MDIO_MMD_VENDOR, firmware_version);
}

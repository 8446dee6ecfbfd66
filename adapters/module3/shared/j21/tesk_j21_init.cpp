// The J21 initializer and the operations that describe its port: its PHY
// initializer, the media type by device, the physical layers and the link
// capabilities of the link-mode select.
#include "tesk_J21.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_sfp.h"

namespace {

// Ties a PCI device ID to a media type for tesk_get_media_type_J21, which scans the rows in order
// and takes the first match. An ID without a row is reported as unknown media.
struct MediaRow {
    uint16_t device_id;
    uint32_t media;
};
constexpr MediaRow kMediaRows[] = {
    {0x10B6, TESK_MEDIA_TYPE_BACKPLANE}, {0x1508, TESK_MEDIA_TYPE_BACKPLANE}, {0x10C6, TESK_MEDIA_TYPE_FIBER},
    {0x10C7, TESK_MEDIA_TYPE_FIBER},     {0x10DB, TESK_MEDIA_TYPE_FIBER},     {0x10E1, TESK_MEDIA_TYPE_FIBER},
    {0x10F1, TESK_MEDIA_TYPE_FIBER},     {0x10F4, TESK_MEDIA_TYPE_FIBER},     {0x10C8, TESK_MEDIA_TYPE_COPPER_PHY},
    {0x150B, TESK_MEDIA_TYPE_COPPER_PHY}, {0x10DD, TESK_MEDIA_TYPE_CX4},      {0x10EC, TESK_MEDIA_TYPE_CX4},
};

// Devices whose physical layer is fixed by the board.
struct LayerRow {
    uint16_t device_id;
    uint64_t layer;
};
// These rows are applied last in tesk_get_supported_physical_layer_J21, so they override what the
// link-mode select or the module said.
constexpr LayerRow kLayerRows[] = {
    {0x10F1, TESK_PHYSICAL_LAYER_SFP_PLUS_CU}, {0x10F4, TESK_PHYSICAL_LAYER_10GBASE_LR},
    {0x10C6, TESK_PHYSICAL_LAYER_10GBASE_SR},  {0x10C7, TESK_PHYSICAL_LAYER_10GBASE_SR},
    {0x10E1, TESK_PHYSICAL_LAYER_10GBASE_SR},
};

// The module PHY's layer by its module type.
constexpr uint64_t kModuleLayers[] = {TESK_PHYSICAL_LAYER_SFP_PLUS_CU, TESK_PHYSICAL_LAYER_10GBASE_SR,
                                      TESK_PHYSICAL_LAYER_10GBASE_LR};

// Moves bits 15-13 down to a value from 0 to 7: 0x8000 gives 4, the KX4/KX select, and 0xC000
// gives 6.
uint32_t Select(uint32_t autoc) { return (autoc & TESK_J21_AUTOC_LMS_MASK) >> TESK_J21_AUTOC_LMS_SHIFT; }

bool CopperPhy(uint32_t type) { return type == TESK_PHY_TYPE_TNX || type == TESK_PHY_TYPE_UNLISTED_COPPER; }

// Called from tesk_init_ops_J21 and again from tesk_init_phy_ops_J21, because identifying the PHY
// can reveal copper that the device ID did not. Repeating it is harmless, as it only stores the
// same two pointers.
void UseCopperLink(tesk_hw *hw)
{
    hw->mac.ops.setup_link = tesk_setup_copper_link_J21;
    hw->mac.ops.get_link_capabilities = tesk_get_copper_link_capabilities_generic;
}

} // namespace

// Fills the tables in layers: the generic PHY and MAC entries first, then the J21 ones over them,
// so the generic calls must stay ahead of the assignments. A failing generic MAC initializer does
// not stop the set-up; its status is returned at the end.
int32_t tesk_init_ops_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    const int32_t status = tesk_init_ops_generic(hw);
    tesk_mac_operations &mac = hw->mac.ops;
    // Revision 0 gets the routine that resets the MAC repeatedly; other revisions get the single
    // reset.
    mac.reset_hw = hw->revision_id == 0 ? tesk_reset_hw_rev_0_J21 : tesk_reset_hw_J21;
    mac.start_hw = tesk_start_hw_J21;
    mac.enable_relaxed_ordering = tesk_enable_relaxed_ordering_J21;
    mac.get_media_type = tesk_get_media_type_J21;
    mac.get_supported_physical_layer = tesk_get_supported_physical_layer_J21;
    mac.read_analog_reg8 = tesk_read_analog_reg8_J21;
    mac.write_analog_reg8 = tesk_write_analog_reg8_J21;
    mac.set_lan_id = tesk_set_lan_id_multi_port_pcie_J21;
    mac.enable_rx_dma = tesk_enable_rx_dma_J21;
    mac.set_qorvix = tesk_set_qorvix_J21;
    mac.clear_qorvix = tesk_clear_qorvix_J21;
    mac.set_vfta = tesk_set_vfta_J21;
    mac.clear_vfta = tesk_clear_vfta_J21;
    // These four entries end up null whatever the generic initializer stored, so they must not be
    // called without a null test.
    mac.set_vlvf = nullptr;
    mac.flap_tx_laser = nullptr;
    mac.set_fw_drv_ver = nullptr;
    mac.get_priority_to_tc_map = nullptr;
    mac.fc_enable = tesk_fc_enable_J21;
    mac.setup_link = tesk_setup_mac_link_J21;
    mac.check_link = tesk_check_mac_link_J21;
    mac.get_link_capabilities = tesk_get_link_capabilities_J21;
    mac.setup_rx_packet_buffers = tesk_setup_rx_packet_buffers_J21;
    hw->phy.ops.init = tesk_init_phy_ops_J21;
    hw->phy.ops.read_i2c_eeprom = tesk_read_i2c_eeprom_J21;
    hw->phy.ops.read_i2c_sff8472 = tesk_read_i2c_sff8472_J21;
    // Must follow the assignments of setup_link and get_link_capabilities above, since it replaces
    // both for copper ports.
    if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_COPPER_PHY) {
        UseCopperLink(hw);
    }
    hw->mac.mcft_size = TESK_J21_MC_TBL_SIZE;
    hw->mac.vft_size = TESK_J21_VFT_TBL_SIZE;
    hw->mac.num_rar_entries = TESK_J21_RAR_ENTRIES;
    hw->mac.rx_pb_size = TESK_J21_RX_PB_SIZE;
    hw->mac.max_tx_queues = TESK_J21_MAX_TX_QUEUES;
    hw->mac.max_rx_queues = TESK_J21_MAX_RX_QUEUES;
    hw->mac.max_msix_vectors = tesk_get_pcie_msix_count_generic(hw);
    return status;
}

// Specialises the PHY table once the PHY type is known. The reset routine calls it before the PHY
// reset, because the reset entry of a module PHY is installed here.
int32_t tesk_init_phy_ops_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_identify_phy(hw);
    if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_COPPER_PHY) {
        UseCopperLink(hw);
    }
    tesk_phy_operations &phy = hw->phy.ops;
    if (hw->phy.type == TESK_PHY_TYPE_TNX) {
        phy.setup_link = tesk_setup_phy_link_tnx;
        phy.check_link = tesk_check_phy_link_tnx;
        phy.get_firmware_version = tesk_get_phy_firmware_version_tnx;
        return TESK_SUCCESS;
    }
    // Any PHY that is neither of the two handled types keeps the entries it already has and counts
    // as success.
    if (hw->phy.type != TESK_PHY_TYPE_NL) {
        return TESK_SUCCESS;
    }
    phy.reset = tesk_reset_phy_nl;
    if (phy.identify_module != nullptr) {
        const int32_t status = phy.identify_module(hw);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    // The offsets are thrown away: the lookup serves only to prove that an initialization sequence
    // exists for the module. An unknown module type is refused before the lookup is tried.
    uint16_t list_offset = 0;
    uint16_t data_offset = 0;
    if (hw->phy.sfp_type == TESK_SFP_TYPE_UNKNOWN ||
        tesk_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset) != TESK_SUCCESS) {
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
    return TESK_SUCCESS;
}

// The PHY type is tested before the table, so device 0x10B6 with an identified copper PHY reports
// copper rather than backplane.
uint32_t tesk_get_media_type_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (CopperPhy(hw->phy.type)) {
        return TESK_MEDIA_TYPE_COPPER_PHY;
    }
    for (const MediaRow &row : kMediaRows) {
        if (row.device_id == hw->device_id) {
            return row.media;
        }
    }
    return TESK_MEDIA_TYPE_UNKNOWN;
}

int32_t tesk_get_link_capabilities_J21(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    TESK_DEBUG_ENTER();
    // Prefers the word saved after the first reset, because tesk_setup_mac_link_J21 narrows the
    // advertisement in the live register. Without it, a link set to 1G would lose its 10G
    // capability, and a later 10G request would be refused.
    const uint32_t autoc = hw->mac.saved_link_control_valid ? hw->mac.saved_link_control : tesk_read_reg(hw, TESK_J21_AUTOC);
    switch (Select(autoc)) {
    case TESK_J21_LMS_1G_NO_AN:
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    case TESK_J21_LMS_10G_NO_AN:
        *speed = TESK_LINK_SPEED_10GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    case TESK_J21_LMS_1G_AN:
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = true;
        return TESK_SUCCESS;
    case TESK_J21_LMS_KX4_KX:
    case TESK_J21_LMS_KX4_KX_1G_AN:
        *speed = TESK_LINK_SPEED_UNKNOWN;
        // The speeds are gathered from the advertisement bits: 0xC0008000 has select 4 and both
        // bits set, so it yields 10G and 1G. The OR relies on the unknown speed having no bits
        // set.
        if ((autoc & TESK_J21_AUTOC_10G_ADV) != 0) {
            *speed |= TESK_LINK_SPEED_10GB_FULL;
        }
        if ((autoc & TESK_J21_AUTOC_1G_ADV) != 0) {
            *speed |= TESK_LINK_SPEED_1GB_FULL;
        }
        *autoneg = true;
        return TESK_SUCCESS;
    // Selects 3, 5 and 7 land here with the outputs untouched, so callers should initialize them.
    default:
        return TESK_ERR_LINK_SETUP;
    }
}

// Decides by rising priority: link-mode select, then module type, then device ID. A copper PHY
// returns before any of these. The live register is read here, not the saved word.
uint64_t tesk_get_supported_physical_layer_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t autoc = tesk_read_reg(hw, TESK_J21_AUTOC);
    (void)tesk_identify_phy(hw);
    if (CopperPhy(hw->phy.type)) {
        return tesk_get_copper_physical_layers(hw);
    }
    uint64_t layer = 0;
    switch (Select(autoc)) {
    case TESK_J21_LMS_10G_NO_AN:
        // Bits 8-7 pick the 10G interface: 0x0100 gives 2 (CX4) and 0x0080 gives 1 (KX4). Other
        // values leave the layer at 0.
        switch ((autoc & TESK_J21_AUTOC_PMA_MASK) >> TESK_J21_AUTOC_PMA_SHIFT) {
        case 2:
            layer = TESK_PHYSICAL_LAYER_10GBASE_CX4;
            break;
        case 1:
            layer = TESK_PHYSICAL_LAYER_10GBASE_KX4;
            break;
        default:
            break;
        }
        break;
    case TESK_J21_LMS_1G_NO_AN:
    case TESK_J21_LMS_1G_AN:
        layer = (autoc & TESK_J21_AUTOC_KX_BX) != 0 ? TESK_PHYSICAL_LAYER_1000BASE_KX : TESK_PHYSICAL_LAYER_1000BASE_BX;
        break;
    default: // 011 and 1xx: the advertised KX and KX4, for the selects 100 and 110 only
        // Bit 14 is left out of the mask on purpose of the comparison: 100 and 110 both match,
        // while 101 and 111 fail on bit 13 and 011 fails on bit 15.
        if ((autoc & (TESK_J21_AUTOC_LMS_BIT15 | TESK_J21_AUTOC_LMS_BIT13)) == TESK_J21_AUTOC_LMS_BIT15) {
            if ((autoc & TESK_J21_AUTOC_1G_ADV) != 0) {
                layer |= TESK_PHYSICAL_LAYER_1000BASE_KX;
            }
            if ((autoc & TESK_J21_AUTOC_10G_ADV) != 0) {
                layer |= TESK_PHYSICAL_LAYER_10GBASE_KX4;
            }
        }
        break;
    }
    if (hw->phy.type == TESK_PHY_TYPE_NL) {
        if (hw->phy.ops.identify_module != nullptr) {
            (void)hw->phy.ops.identify_module(hw);
        }
        // The bound check guards the table index: types 0 to 2 select a row, and a larger type
        // gives 0, which also discards the layer found from the select.
        layer = hw->phy.sfp_type < sizeof(kModuleLayers) / sizeof(kModuleLayers[0]) ? kModuleLayers[hw->phy.sfp_type]
                                                                                     : 0;
    }
    for (const LayerRow &row : kLayerRows) {
        if (row.device_id == hw->device_id) {
            layer = row.layer;
        }
    }
    return layer;
}

// The J23 operations that describe the port and reach its NVM: the PHY
// initializer and identification, the media type, link capabilities and
// physical layers, the receive-DMA switch, the analog registers, the
// EEPROM reads and protected blocks, and the firmware facts the NVM names
// (whether firmware shares the link-control word, its version).
#include <algorithm>
#include <array>
#include <iterator>

#include "kepdebugcategories.h"
#include "tesk_J23.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_mac_generic.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_sfp.h"

namespace {

struct MediaRow {
    uint16_t device_id;
    uint32_t media;
};
constexpr MediaRow kMediaRows[] = {
    {0x10D8, TESK_MEDIA_TYPE_BACKPLANE}, {0x10F7, TESK_MEDIA_TYPE_BACKPLANE}, {0x10F8, TESK_MEDIA_TYPE_BACKPLANE},
    {0x10FC, TESK_MEDIA_TYPE_BACKPLANE}, {0x1514, TESK_MEDIA_TYPE_BACKPLANE}, {0x1517, TESK_MEDIA_TYPE_BACKPLANE},
    {0x152A, TESK_MEDIA_TYPE_BACKPLANE}, {0x10F9, TESK_MEDIA_TYPE_CX4},       {0x10FA, TESK_MEDIA_TYPE_COPPER_PHY},
    {0x151C, TESK_MEDIA_TYPE_COPPER_PHY}, {0x10FB, TESK_MEDIA_TYPE_FIBER},    {0x1507, TESK_MEDIA_TYPE_FIBER},
    {0x1529, TESK_MEDIA_TYPE_FIBER},     {0x154A, TESK_MEDIA_TYPE_FIBER},     {0x154D, TESK_MEDIA_TYPE_FIBER},
    {0x1557, TESK_MEDIA_TYPE_FIBER},     {0xF0C4, TESK_MEDIA_TYPE_FIBER},     {0x1558, TESK_MEDIA_TYPE_FIBER_QSFP},
    {0x155D, TESK_MEDIA_TYPE_FIBER_FIXED},
};

// PHY types whose port is copper whatever the device.
bool CopperPhy(uint32_t type)
{
    return type == TESK_PHY_TYPE_TNX || type == TESK_PHY_TYPE_GENERIC_COPPER ||
           type == TESK_PHY_TYPE_UNLISTED_COPPER;
}

uint32_t Select(uint32_t autoc) { return (autoc & TESK_J23_AUTOC_LMS_MASK) >> TESK_J23_AUTOC_LMS_SHIFT; }

bool TenGigabitAdvertised(uint32_t autoc) { return (autoc & (TESK_J23_AUTOC_KR_ADV | TESK_J23_AUTOC_10G_ADV)) != 0; }

// A word of the chain the NVM's firmware pointer starts: false when a read
// fails or a pointer on the way is 0 or 0xFFFF.
bool ReadPointer(tesk_hw *hw, uint16_t offset, uint16_t *pointer)
{
    if (tesk_read_eeprom(hw, offset, pointer) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", "tesk_verify_fw_version_J23",
                      offset);
        return false;
    }
    return *pointer != 0 && *pointer != 0xFFFF;
}

} // namespace

const tesk_protected_block tesk_protected_blocks_J23[TESK_PROTECTED_BLOCKS_J23_COUNT] = {
    {0x07, 0x0008, true, 0x01, 1, 0x0100, nullptr},  {0x08, 0x0008, true, 0x01, 1, 0x0100, nullptr},
    {0x09, 0x0001, true, 0x01, 3, 0xFFFF, nullptr},  {0x0A, 0x0001, true, 0x01, 3, 0xFFFF, nullptr},
    {0x09, 0x0200, true, 0x00, 0, 0xFFFF, nullptr},  {0x0A, 0x0200, true, 0x00, 0, 0xFFFF, nullptr},
    {0x17, 0x0080, true, 0x00, 0, 0xFFFF, nullptr},  {0x28, 0x0800, true, 0x00, 6, 0xFFFF, nullptr},
    {0x27, 0x0400, true, 0x00, 8, 0xFFFF, nullptr},  {0x30, 0x0040, false, 0x00, 7, 0xFFFF, nullptr},
    {0x37, 0x0002, true, 0x00, 6, 0xFFFF, nullptr},  {0x38, 0x0020, false, 0x00, 1, 0x0003, nullptr},
    {0x06, 0x0100, true, 0x07, 1, 0x2700, nullptr},  {0x06, 0x0020, true, 0x11, 3, 0xFFFF, nullptr},
    {0x20, 0x1000, true, 0x00, 0, 0xFFFF, nullptr},
};

void tesk_init_mac_link_ops_J23(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    const uint32_t media = tesk_get_media_type(hw);
    const bool lasers = media == TESK_MEDIA_TYPE_FIBER && !tesk_manageability_receive_enabled(hw);
    mac.disable_tx_laser = lasers ? tesk_disable_tx_laser_multispeed_fiber : nullptr;
    mac.enable_tx_laser = lasers ? tesk_enable_tx_laser_multispeed_fiber : nullptr;
    mac.flap_tx_laser = lasers ? tesk_flap_tx_laser_multispeed_fiber : nullptr;
    if (hw->phy.multispeed_fiber) {
        mac.setup_link = tesk_setup_mac_link_multispeed_fiber;
        mac.setup_mac_link = tesk_setup_mac_link_J23;
        mac.set_rate_select_speed =
            media == TESK_MEDIA_TYPE_FIBER_FIXED ? tesk_set_soft_rate_select_speed : tesk_set_hard_rate_select_speed;
        return;
    }
    const bool smart = media == TESK_MEDIA_TYPE_BACKPLANE && hw->phy.smart_speed <= 1 &&
                       !tesk_verify_lesm_fw_enabled_J23(hw);
    mac.setup_link = smart ? tesk_setup_mac_link_smartspeed : tesk_setup_mac_link_J23;
}

int32_t tesk_init_phy_ops_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->device_id == TESK_DEV_ID_J23_QSFP) {
        hw->phy.qsfp_shared_i2c = true;
        const uint32_t esdp = tesk_read_reg(hw, TESK_ESDP);
        tesk_write_reg(hw, TESK_ESDP, (esdp & ~TESK_J23_ESDP_QSFP_SETUP_CLEAR) | TESK_J23_ESDP_QSFP_SETUP_SET);
        tesk_write_flush(hw);
        hw->phy.ops.read_i2c_byte = tesk_read_i2c_byte_J23;
        hw->phy.ops.write_i2c_byte = tesk_write_i2c_byte_J23;
    }
    const int32_t status = tesk_identify_phy(hw);
    tesk_init_mac_link_ops_J23(hw);
    if (hw->phy.sfp_type != TESK_SFP_TYPE_UNKNOWN) {
        hw->phy.ops.reset = nullptr;
    }
    if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_COPPER_PHY) {
        hw->mac.ops.setup_link = tesk_setup_copper_link_J23;
        hw->mac.ops.get_link_capabilities = tesk_get_copper_link_capabilities_generic;
    }
    if (hw->phy.type == TESK_PHY_TYPE_TNX) {
        hw->phy.ops.setup_link = tesk_setup_phy_link_tnx;
        hw->phy.ops.check_link = tesk_check_phy_link_tnx;
        hw->phy.ops.get_firmware_version = tesk_get_phy_firmware_version_tnx;
    } else if (hw->phy.type == TESK_PHY_TYPE_GENERIC_COPPER) {
        hw->phy.ops.get_firmware_version = tesk_get_phy_firmware_version_generic;
    }
    return status;
}

int32_t tesk_identify_phy_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_identify_phy_generic(hw);
    if (status != TESK_SUCCESS) {
        if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_COPPER_PHY) {
            return status;
        }
        status = tesk_identify_module_generic(hw);
    }
    if (hw->phy.type == TESK_PHY_TYPE_SFP_UNSUPPORTED) {
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
    if (hw->phy.type != TESK_PHY_TYPE_UNKNOWN) {
        return status;
    }
    hw->phy.type = TESK_PHY_TYPE_NONE;
    return TESK_SUCCESS;
}

uint32_t tesk_get_media_type_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (CopperPhy(hw->phy.type)) {
        return TESK_MEDIA_TYPE_COPPER_PHY;
    }
    for (const MediaRow &row : kMediaRows) {
        if (row.device_id == hw->device_id) {
            if (hw->device_id == TESK_DEV_ID_J23_SOFT_RATE) {
                hw->phy.multispeed_fiber = true;
            }
            return row.media;
        }
    }
    return TESK_MEDIA_TYPE_UNKNOWN;
}

int32_t tesk_get_link_capabilities_J23(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    }
    if (hw->phy.sfp_type >= TESK_SFP_TYPE_1G_CU_CORE0 && hw->phy.sfp_type <= TESK_SFP_TYPE_1G_LX_CORE1) {
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = true;
        return TESK_SUCCESS;
    }
    const uint32_t autoc = hw->mac.saved_link_control_valid ? hw->mac.saved_link_control : tesk_read_reg(hw, TESK_J23_AUTOC);
    const uint32_t ten = TenGigabitAdvertised(autoc) ? TESK_LINK_SPEED_10GB_FULL : 0u;
    const uint32_t one = (autoc & TESK_J23_AUTOC_1G_ADV) != 0 ? TESK_LINK_SPEED_1GB_FULL : 0u;
    switch (Select(autoc)) {
    case TESK_J23_LMS_1G_NO_AN:
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        break;
    case TESK_J23_LMS_10G_NO_AN:
    case TESK_J23_LMS_10G_SERIAL:
        *speed = TESK_LINK_SPEED_10GB_FULL;
        *autoneg = false;
        break;
    case TESK_J23_LMS_1G_AN:
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = true;
        break;
    case TESK_J23_LMS_KX4_KX_KR:
    case TESK_J23_LMS_KX4_KX_KR_1G_AN:
        *speed = ten | one;
        *autoneg = true;
        break;
    case TESK_J23_LMS_SGMII_1G_100M:
        *speed = TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_100_FULL;
        *autoneg = false;
        break;
    default: // TESK_J23_LMS_KX4_KX_KR_SGMII
        *speed = TESK_LINK_SPEED_100_FULL | ten | one;
        *autoneg = true;
        break;
    }
    if (hw->phy.multispeed_fiber) {
        *speed |= TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL;
        *autoneg = tesk_get_media_type(hw) != TESK_MEDIA_TYPE_FIBER_QSFP;
    }
    return TESK_SUCCESS;
}

uint64_t tesk_get_supported_physical_layer_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    const uint32_t autoc2 = tesk_read_reg(hw, TESK_J23_AUTOC2);
    (void)tesk_identify_phy(hw);
    if (CopperPhy(hw->phy.type)) {
        return tesk_get_copper_physical_layers(hw);
    }
    switch (Select(autoc)) {
    case TESK_J23_LMS_10G_SERIAL:
        return (autoc2 & TESK_J23_AUTOC2_SERIAL_MASK) == 0 ? TESK_PHYSICAL_LAYER_10GBASE_KR
                                                           : tesk_get_supported_phy_sfp_layer_generic(hw);
    case TESK_J23_LMS_KX4_KX_KR:
    case TESK_J23_LMS_KX4_KX_KR_1G_AN: {
        uint64_t layer = 0;
        if ((autoc & TESK_J23_AUTOC_1G_ADV) != 0) {
            layer |= TESK_PHYSICAL_LAYER_1000BASE_KX;
        }
        if ((autoc & TESK_J23_AUTOC_10G_ADV) != 0) {
            layer |= TESK_PHYSICAL_LAYER_10GBASE_KX4;
        }
        if ((autoc & TESK_J23_AUTOC_KR_ADV) != 0) {
            layer |= TESK_PHYSICAL_LAYER_10GBASE_KR;
        }
        return layer;
    }
    case TESK_J23_LMS_SGMII_1G_100M:
    case TESK_J23_LMS_KX4_KX_KR_SGMII:
        return 0;
    case TESK_J23_LMS_10G_NO_AN:
        switch ((autoc & TESK_J23_AUTOC_PMA_MASK) >> TESK_J23_AUTOC_PMA_SHIFT) {
        case 2:
            return TESK_PHYSICAL_LAYER_10GBASE_CX4;
        case 1:
            return TESK_PHYSICAL_LAYER_10GBASE_KX4;
        case 0:
            return TESK_PHYSICAL_LAYER_10GBASE_XAUI;
        default:
            return 0;
        }
    default: // 000 and 010: 1 Gb/s
        return (autoc & TESK_J23_AUTOC_KEEP_MODE) != 0 ? TESK_PHYSICAL_LAYER_1000BASE_KX | TESK_PHYSICAL_LAYER_1000BASE_BX
                                                        : tesk_get_supported_phy_sfp_layer_generic(hw);
    }
}

int32_t tesk_enable_rx_dma_J23(tesk_hw *hw, uint32_t regval)
{
    (void)tesk_disable_sec_rx_path(hw);
    if ((regval & TESK_RXCTRL_RXEN) != 0) {
        tesk_enable_rx(hw);
    } else {
        tesk_disable_rx(hw);
    }
    (void)tesk_enable_sec_rx_path(hw);
    return TESK_SUCCESS;
}

int32_t tesk_read_analog_reg8_J23(tesk_hw *hw, uint32_t reg, uint8_t *val)
{
    tesk_write_reg(hw, TESK_J23_CORECTL, TESK_J23_CORECTL_READ | (reg << TESK_J23_ANALOG_SHIFT));
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_J23_ANALOG_DELAY_US);
    *val = static_cast<uint8_t>(tesk_read_reg(hw, TESK_J23_CORECTL));
    return TESK_SUCCESS;
}

int32_t tesk_write_analog_reg8_J23(tesk_hw *hw, uint32_t reg, uint8_t val)
{
    tesk_write_reg(hw, TESK_J23_CORECTL, (reg << TESK_J23_ANALOG_SHIFT) | val);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_J23_ANALOG_DELAY_US);
    return TESK_SUCCESS;
}

int32_t tesk_read_eeprom_J23(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    (void)tesk_init_eeprom_params(hw);
    if (hw->eeprom.type == TESK_EEPROM_TYPE_SPI && offset <= TESK_J23_EERD_MAX_OFFSET) {
        return tesk_read_eerd_word(hw, offset, data);
    }
    return tesk_read_eeprom_bit_bang_generic(hw, offset, data);
}

int32_t tesk_read_eeprom_buffer_J23(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    (void)tesk_init_eeprom_params(hw);
    const uint32_t last = static_cast<uint32_t>(offset) + words - 1u;
    if (hw->eeprom.type == TESK_EEPROM_TYPE_SPI && words > 0 && last <= TESK_J23_EERD_MAX_OFFSET) {
        return tesk_read_eerd_buffer_generic(hw, offset, words, data);
    }
    return tesk_read_eeprom_buffer_bit_bang_generic(hw, offset, words, data);
}

int32_t tesk_get_protected_blocks_J23(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    if (count == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    // Sizes found while resolving stay in this copy: every call starts from
    // the constant table.
    std::array<tesk_protected_block, TESK_PROTECTED_BLOCKS_J23_COUNT> table;
    std::copy(std::begin(tesk_protected_blocks_J23), std::end(tesk_protected_blocks_J23), table.begin());
    return tesk_get_protected_blocks_from_table(hw, table.data(), static_cast<uint32_t>(table.size()), list, count,
                                                category_filter, image, image_size);
}

bool tesk_verify_lesm_fw_enabled_J23(tesk_hw *hw)
{
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t word = 0;
    if (tesk_read_eeprom(hw, TESK_J23_FW_PTR, &first) != TESK_SUCCESS || first == 0 || first == 0xFFFF) {
        return false;
    }
    if (tesk_read_eeprom(hw, static_cast<uint16_t>(first + TESK_J23_FW_LESM_PTR_OFFSET), &second) != TESK_SUCCESS ||
        second == 0 || second == 0xFFFF) {
        return false;
    }
    if (tesk_read_eeprom(hw, static_cast<uint16_t>(second + TESK_J23_FW_LESM_WORD_OFFSET), &word) != TESK_SUCCESS) {
        return false;
    }
    return (word & TESK_J23_FW_LESM_ENABLED) != 0;
}

void tesk_stop_mac_link_on_d3_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint16_t control = 0;
    if (tesk_read_eeprom(hw, TESK_J23_EEPROM_CONTROL_WORD, &control) == TESK_SUCCESS &&
        (control & TESK_J23_EEPROM_D3_LOW_POWER) != 0 && !tesk_firmware_passthrough_mode(hw)) {
        tesk_write_reg(hw, TESK_J23_AUTOC2, tesk_read_reg(hw, TESK_J23_AUTOC2) | TESK_J23_AUTOC2_LOW_POWER);
    }
}

int32_t tesk_verify_fw_version_J23(tesk_hw *hw)
{
    if (tesk_get_media_type(hw) != TESK_MEDIA_TYPE_FIBER) {
        return TESK_SUCCESS;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t version = 0;
    if (!ReadPointer(hw, TESK_J23_FW_PTR, &first) ||
        !ReadPointer(hw, static_cast<uint16_t>(first + TESK_J23_FW_PATCH_PTR_OFFSET), &second)) {
        return TESK_ERR_FW_VERSION;
    }
    const uint16_t offset = static_cast<uint16_t>(second + TESK_J23_FW_VERSION_WORD_OFFSET);
    if (tesk_read_eeprom(hw, offset, &version) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, offset);
        return TESK_ERR_FW_VERSION;
    }
    return version >= TESK_J23_FW_MIN_VERSION ? TESK_SUCCESS : TESK_ERR_FW_VERSION;
}

// J46: the flash-backed shadow RAM through EERD/EEWR under the NVM
// resource, its checksum and its commit to flash, the protected-block
// table, the LED blinking, the copper PHY's thermal sensor and the link and
// physical-layer answers.
#include "tesk_J46.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_nvm_blocks.h"

namespace {
// Takes the NVM resource for one EERD/EEWR access.
bool AcquireNvm(tesk_hw *hw) { return tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM) == TESK_SUCCESS; }
void ReleaseNvm(tesk_hw *hw) { tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM); }

// Runs one unlocked EERD/EEWR access under the NVM resource; without the
// resource the access does not run.
template <typename Access>
int32_t WithNvm(tesk_hw *hw, Access access)
{
    if (!AcquireNvm(hw)) {
        return TESK_ERR_SWFW_SYNC;
    }
    const int32_t status = access();
    ReleaseNvm(hw);
    return status;
}

uint32_t ReadEec(tesk_hw *hw) { return tesk_read_reg(hw, hw->reg_values->eec); }

// Sets the flash-update start bit in EEC.
void StartFlashUpdate(tesk_hw *hw)
{
    tesk_write_reg(hw, hw->reg_values->eec, ReadEec(hw) | TESK_EEC_FLUP);
}

// 0 when the thermal operations may run on this function, else their answer.
int32_t ThermalSensorAvailable(tesk_hw *hw)
{
    if (hw->mac.type < tesk_mac_J46) {
        return TESK_NOT_IMPLEMENTED;
    }
    if ((tesk_read_reg(hw, TESK_STATUS_REGISTER) & TESK_STATUS_LAN_ID_1) != 0) {
        return TESK_NOT_IMPLEMENTED;
    }
    if (!hw->mac.thermal_sensor_enabled) {
        return TESK_ERR_NOT_SUPPORTED;
    }
    return TESK_SUCCESS;
}

} // namespace

// The words of the board that a J46 image write keeps: index, category,
// pointer entry, offset in the pointed section, size (0: from the NVM),
// word mask.
const tesk_protected_block tesk_protected_blocks_J46[TESK_PROTECTED_BLOCKS_J46_COUNT] = {
    {0x07, 0x0008, true, 0x01, 1, 0x0100, nullptr},
    {0x08, 0x0008, true, 0x01, 1, 0x0100, nullptr},
    {0x09, 0x0001, true, 0x01, 3, 0xFFFF, nullptr},
    {0x0A, 0x0001, true, 0x01, 3, 0xFFFF, nullptr},
    {0x09, 0x0200, true, 0x00, 0, 0xFFFF, nullptr},
    {0x0A, 0x0200, true, 0x00, 0, 0xFFFF, nullptr},
    {0x17, 0x0080, true, 0x00, 0, 0xFFFF, nullptr},
    {0x28, 0x0800, true, 0x00, 6, 0xFFFF, nullptr},
    {0x27, 0x0400, true, 0x00, 8, 0xFFFF, nullptr},
    {0x30, 0x0040, false, 0x00, 2, 0xFFFF, nullptr},
    {0x33, 0x0040, false, 0x00, 3, 0xFFFF, nullptr},
    {0x37, 0x0002, true, 0x00, 6, 0xFFFF, nullptr},
    {0x38, 0x0020, false, 0x00, 1, 0x0003, nullptr},
    {0x06, 0x0100, true, 0x07, 1, 0x2000, nullptr},
    {0x00, 0x0100, false, 0x00, 1, 0x0700, nullptr},
    {0x04, 0x0010, false, 0x00, 1, 0xFFFF, nullptr},
    {0x0F, 0x0010, false, 0x00, 1, 0xFFFF, nullptr},
    {0x05, 0x0010, false, 0x00, 1, 0xFFFF, nullptr},
    {0x06, 0x0020, true, 0x11, 3, 0xFFFF, nullptr},
    {0x20, 0x1000, true, 0x00, 0, 0xFFFF, nullptr},
};

// ---- EEPROM -----------------------------------------------------------------------------

int32_t tesk_init_eeprom_params_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->eeprom.type != TESK_EEPROM_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    hw->eeprom.type = TESK_EEPROM_TYPE_FLASH;
    hw->eeprom.semaphore_delay = TESK_EEPROM_SEMAPHORE_DELAY_MS;
    // Size codes of 10 and above do not fit the 16-bit size and leave 0 there.
    const uint32_t code = (ReadEec(hw) & TESK_EEC_SIZE) >> TESK_EEC_SIZE_SHIFT;
    hw->eeprom.word_size = static_cast<uint16_t>(1u << (code + TESK_EEPROM_WORD_SIZE_SHIFT));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom params: type = %d, size = %d\n", __func__,
                  static_cast<int>(hw->eeprom.type), static_cast<int>(hw->eeprom.word_size));
    return TESK_SUCCESS;
}

int32_t tesk_read_eerd_J46(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    return WithNvm(hw, [&] { return tesk_read_eerd_word(hw, offset, data); });
}

int32_t tesk_read_eerd_buffer_J46(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    return WithNvm(hw, [&] { return tesk_read_eerd_buffer_generic(hw, offset, words, data); });
}

int32_t tesk_write_eewr_J46(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    TESK_DEBUG_ENTER();
    return WithNvm(hw, [&] { return tesk_write_eewr_word(hw, offset, data); });
}

int32_t tesk_write_eewr_buffer_J46(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    return WithNvm(hw, [&] { return tesk_write_eewr_buffer_generic(hw, offset, words, data); });
}

int32_t tesk_calc_eeprom_checksum_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    // The caller holds the NVM resource (or needs none): the words are read
    // with the unlocked EERD routines.
    uint16_t words[TESK_EEPROM_CHECKSUM];
    if (tesk_read_eerd_buffer_generic(hw, 0, TESK_EEPROM_CHECKSUM, words) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
        return TESK_ERR_EEPROM;
    }
    uint16_t checksum = 0;
    for (uint16_t word : words) {
        checksum = static_cast<uint16_t>(checksum + word);
    }
    const uint32_t size = hw->eeprom.word_size;
    for (uint32_t i = TESK_J46_FIRST_POINTER; i <= TESK_J46_LAST_POINTER; i++) {
        if (i == TESK_J46_PHY_POINTER || i == TESK_J46_OPTION_ROM_POINTER) {
            continue;
        }
        const uint16_t pointer = words[i];
        if (pointer == 0 || pointer == 0xFFFFu || pointer >= size) {
            continue;
        }
        uint16_t length = 0;
        if (tesk_read_eerd_word(hw, pointer, &length) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
            return TESK_ERR_EEPROM;
        }
        if (length == 0 || length == 0xFFFFu || static_cast<uint32_t>(pointer) + length >= size) {
            continue;
        }
        uint16_t block[TESK_J46_SECTION_BLOCK_WORDS];
        for (uint32_t done = 0; done < length;) {
            const uint32_t n = std::min<uint32_t>(length - done, TESK_J46_SECTION_BLOCK_WORDS);
            if (tesk_read_eerd_buffer_generic(hw, static_cast<uint16_t>(pointer + 1 + done), static_cast<uint16_t>(n),
                                              block) != TESK_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
                return TESK_ERR_EEPROM;
            }
            for (uint32_t j = 0; j < n; j++) {
                checksum = static_cast<uint16_t>(checksum + block[j]);
            }
            done += n;
        }
    }
    return static_cast<int32_t>(static_cast<uint16_t>(TESK_EEPROM_SUM - checksum));
}

int32_t tesk_validate_eeprom_checksum_J46(tesk_hw *hw, uint16_t *checksum_val)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_probe_eeprom_word0(hw, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const char *func = __func__;
    return WithNvm(hw, [&] {
        const int32_t computed = tesk_calc_eeprom_checksum_J46(hw);
        if (computed < 0) {
            return computed;
        }
        uint16_t stored = 0;
        const int32_t result = tesk_read_eerd_word(hw, TESK_EEPROM_CHECKSUM, &stored);
        if (result != TESK_SUCCESS) {
            return result;
        }
        return tesk_compare_eeprom_checksum(static_cast<uint16_t>(computed), stored, checksum_val, func);
    });
}

int32_t tesk_update_eeprom_checksum_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_probe_eeprom_word0(hw, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return WithNvm(hw, [&] {
        const int32_t checksum = tesk_calc_eeprom_checksum_J46(hw);
        if (checksum < 0) {
            return checksum;
        }
        const int32_t result = tesk_write_eewr_word(hw, TESK_EEPROM_CHECKSUM, static_cast<uint16_t>(checksum));
        return result == TESK_SUCCESS ? tesk_update_flash_J46(hw) : result;
    });
}

int32_t tesk_poll_flash_update_done_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t delay = hw->mac.fpga_platform ? TESK_FLUDONE_DELAY_MS_FPGA : TESK_FLUDONE_DELAY_MS;
    for (uint32_t i = 0; i < TESK_FLUDONE_ATTEMPTS; i++) {
        if ((ReadEec(hw) & TESK_EEC_FLUDONE) != 0) {
            return TESK_SUCCESS;
        }
        KepDelayMilliseconds(delay);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update status polling timed out\n", __func__);
    return TESK_ERR_EEPROM;
}

int32_t tesk_update_flash_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_poll_flash_update_done_J46(hw);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update time out\n", __func__);
        return TESK_ERR_EEPROM;
    }
    StartFlashUpdate(hw);
    status = tesk_poll_flash_update_done_J46(hw);
    if (status == TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update complete\n", __func__);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update time out\n", __func__);
    }
    // The first revision commits only one sector per start: when the shadow
    // RAM lives in sector 1, start once more.
    if (hw->mac.type == tesk_mac_J46 && hw->revision_id == 0 && (ReadEec(hw) & TESK_EEC_SEC1VAL) != 0) {
        StartFlashUpdate(hw);
        status = tesk_poll_flash_update_done_J46(hw);
        if (status == TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update complete\n", __func__);
        }
    }
    return status;
}

int32_t tesk_get_protected_blocks_J46(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    if (count == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    // Every resolution sizes the blocks from the NVM it is resolved
    // against: a size computed for one adapter or image is not reused for
    // the next.
    std::array<tesk_protected_block, TESK_PROTECTED_BLOCKS_J46_COUNT> table;
    std::copy(std::begin(tesk_protected_blocks_J46), std::end(tesk_protected_blocks_J46), table.begin());
    return tesk_get_protected_blocks_from_table(hw, table.data(), static_cast<uint32_t>(table.size()), list, count,
                                                category_filter, image, image_size);
}

// ---- Media, physical layer and link ---------------------------------------------------

uint32_t tesk_get_media_type_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)hw;
    return TESK_MEDIA_TYPE_COPPER;
}

uint64_t tesk_get_supported_physical_layer_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint16_t ability = 0;
    if (tesk_read_phy_reg(hw, TESK_PHY_EXT_ABILITY, TESK_MDIO_MMD_PMA_PMD, &ability) != TESK_SUCCESS) {
        return 0;
    }
    uint64_t layer = 0;
    if ((ability & TESK_PHY_EXT_ABILITY_10GBASET) != 0) {
        layer |= TESK_PHYSICAL_LAYER_10GBASE_T;
    }
    if ((ability & TESK_PHY_EXT_ABILITY_1000BASET) != 0) {
        layer |= TESK_PHYSICAL_LAYER_1000BASE_T;
    }
    if ((ability & TESK_PHY_EXT_ABILITY_100BASETX) != 0) {
        layer |= TESK_PHYSICAL_LAYER_100BASE_TX;
    }
    return layer;
}

int32_t tesk_setup_mac_link_J46(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    return tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
}

// ---- LEDs -------------------------------------------------------------------------------

int32_t tesk_blink_led_start_J46(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    if (index >= TESK_J46_LED_COUNT) {
        return TESK_ERR_PARAM;
    }
    // Without a link the LED would not blink: force the link up.
    uint32_t speed = 0;
    bool link_up = false;
    (void)tesk_check_link(hw, &speed, &link_up, false);
    if (!link_up) {
        tesk_write_reg(hw, TESK_MACC, tesk_read_reg(hw, TESK_MACC) | TESK_MACC_FORCE_LINK_UP);
    }
    tesk_ledctl_blink(hw, index);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

int32_t tesk_blink_led_stop_J46(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    if (index >= TESK_J46_LED_COUNT) {
        return TESK_ERR_PARAM;
    }
    tesk_ledctl_link_activity(hw, index);
    tesk_write_reg(hw, TESK_MACC, tesk_read_reg(hw, TESK_MACC) & TESK_MACC_FORCE_LINK_UP_CLEAR);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

// ---- Thermal sensor ---------------------------------------------------------------------

int32_t tesk_get_thermal_sensor_data_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = ThermalSensorAvailable(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t value = 0;
    status = tesk_read_phy_reg(hw, TESK_PHY_TEMP_DATA, TESK_MDIO_MMD_VENDOR, &value);
    if (status == TESK_SUCCESS) {
        hw->mac.thermal_sensor_data.sensor[0].temp = static_cast<uint8_t>(value >> 8);
    }
    return status;
}

int32_t tesk_init_thermal_sensor_thresh_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = ThermalSensorAvailable(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    std::memset(&hw->mac.thermal_sensor_data, 0, sizeof(hw->mac.thermal_sensor_data));
    uint16_t caution = 0;
    uint16_t max_op = 0;
    status = tesk_read_phy_reg(hw, TESK_PHY_TEMP_CAUTION_THRESH, TESK_MDIO_MMD_VENDOR, &caution);
    if (status == TESK_SUCCESS) {
        status = tesk_read_phy_reg(hw, TESK_PHY_TEMP_MAX_OP_THRESH, TESK_MDIO_MMD_VENDOR, &max_op);
    }
    if (status == TESK_SUCCESS) {
        tesk_thermal_diode_data &sensor = hw->mac.thermal_sensor_data.sensor[0];
        sensor.location = TESK_THERMAL_LOCATION_BOARD;
        sensor.caution_thresh = static_cast<uint8_t>(caution >> 8);
        sensor.max_op_thresh = static_cast<uint8_t>(max_op >> 8);
    }
    return status;
}

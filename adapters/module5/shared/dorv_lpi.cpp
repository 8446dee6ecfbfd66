// Low-power idle (Energy-Efficient Ethernet): the LPI status of the link
// and the LPI counters and durations, from registers or from the firmware's
// PHY activities.
#include "dorv_link.h"
#include "dorv_osdep.h"
#include "dorv_phy.h"
#include "dorv_type.h"

namespace {
constexpr uint32_t kLpiStatusRegister = 0x1E4320u;
constexpr uint32_t kTxLpiStatus = 1u << 31;
constexpr uint32_t kRxLpiStatus = 1u << 30;
constexpr uint32_t kTxLpiCount = 0x1E43C0u;
constexpr uint32_t kRxLpiCount = 0x1E43A0u;
constexpr uint8_t kPcsDevice = 3;
constexpr uint32_t kPcsStatus = 1;
constexpr uint32_t kPhyTxLpi = 1u << 9;
constexpr uint32_t kPhyRxLpi = 1u << 8;
constexpr uint16_t kActivityLpi = 16;
constexpr uint32_t kLpiCounters = 0x801B;
constexpr uint32_t kLpiDurations = 0x1801B;
constexpr uint32_t kLpiTxDuration = 0x801A;
constexpr uint32_t kActivityDone = 4;
constexpr uint32_t kSpeed100M = 0x1;
constexpr uint32_t kSpeed10G = 0x4;
constexpr uint32_t kSpeed2500M = 0x80;

bool CopperDevice(uint16_t device) { return device == 0x15FF || device == 0x101F; }

dorv_status Activity(struct dorv_hw *hw, uint32_t data, uint32_t *word1, uint32_t *word2)
{
    uint32_t code = 0;
    dorv_status status = dorv_aq_run_phy_activity(hw, kActivityLpi, data, &code, word1, word2, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    return code == kActivityDone ? DORV_SUCCESS : DORV_ERR_ADMIN_QUEUE_ERROR;
}
} // namespace

dorv_status dorv_get_phy_lpi_status(struct dorv_hw *hw, struct dorv_lpi_status *status)
{
    uint32_t speed = hw->link_info.link_speed;
    if ((CopperDevice(hw->device_id) && (speed == kSpeed100M || speed == kSpeed2500M)) || hw->device_id == 0x37D1) {
        uint32_t value = 0;
        dorv_status result = dorv_aq_get_phy_register(hw, DORV_PHY_SELECT_EXTERNAL, kPcsDevice, true, false, 0,
                                                      kPcsStatus, &value, nullptr);
        if (result != DORV_SUCCESS) {
            return result;
        }
        status->tx_lpi = (value & kPhyTxLpi) != 0;
        status->rx_lpi = (value & kPhyRxLpi) != 0;
        return DORV_SUCCESS;
    }
    uint32_t value = dorv_rd32(hw, kLpiStatusRegister);
    status->tx_lpi = (value & kTxLpiStatus) != 0;
    status->rx_lpi = (value & kRxLpiStatus) != 0;
    return DORV_SUCCESS;
}

dorv_status dorv_get_lpi_counters(struct dorv_hw *hw, uint32_t *tx_counter, uint32_t *rx_counter,
                                  bool *is_by_register)
{
    if (!CopperDevice(hw->device_id) || hw->link_info.link_speed == kSpeed10G) {
        *tx_counter = dorv_rd32(hw, kTxLpiCount);
        *rx_counter = dorv_rd32(hw, kRxLpiCount);
        *is_by_register = true;
        return DORV_SUCCESS;
    }
    *is_by_register = false;
    return Activity(hw, kLpiCounters, tx_counter, rx_counter);
}

dorv_status dorv_update_lpi_stats(struct dorv_hw *hw, bool *offset_loaded, uint64_t *tx_offset, uint64_t *tx_stat,
                                  uint64_t *rx_offset, uint64_t *rx_stat)
{
    uint32_t tx = 0;
    uint32_t rx = 0;
    bool by_register = false;
    dorv_status status = dorv_get_lpi_counters(hw, &tx, &rx, &by_register);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (by_register) {
        *tx_stat += tx;
        *rx_stat += rx;
        return DORV_SUCCESS;
    }
    if (!*offset_loaded) {
        *tx_offset = tx;
        *rx_offset = rx;
        *offset_loaded = true;
    }
    *tx_stat = tx - *tx_offset;
    *rx_stat = rx - *rx_offset;
    return DORV_SUCCESS;
}

dorv_status dorv_get_lpi_duration(struct dorv_hw *hw, const struct dorv_lpi_status *status, uint64_t *tx_duration,
                                  uint64_t *rx_duration)
{
    if (!CopperDevice(hw->device_id)) {
        return DORV_ERR_NOT_IMPLEMENTED;
    }
    uint32_t tx = 0;
    uint32_t rx = 0;
    dorv_status result = Activity(hw, kLpiDurations, &tx, &rx);
    if (result != DORV_SUCCESS) {
        return result;
    }
    *tx_duration = tx;
    *rx_duration = rx;
    if (hw->link_info.link_speed == kSpeed10G && tx == 0 && rx == 0 && status->tx_lpi && status->rx_lpi) {
        uint32_t unused = 0;
        result = Activity(hw, kLpiTxDuration, &tx, &unused);
        if (result == DORV_SUCCESS) {
            *tx_duration = tx;
        }
    }
    return result;
}

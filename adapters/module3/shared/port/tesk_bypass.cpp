// The serial interface to the bypass controller of bypass-capable J23 and
// J46 boards: 32-bit commands clocked out on software-definable pins while
// the controller's answer is clocked in, the read-back check, the field
// set and the controller's EEPROM byte read.
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kBitDelayMs = 1;
constexpr uint32_t kSettleMs = 100;
constexpr uint32_t kReadBackAttempts = 6;
constexpr uint32_t kPageMask = 0xC0000000u;
constexpr uint32_t kStatusMask = 0x3FFFFFFFu;
constexpr uint32_t kWriteEnable = 0x20000000u;
constexpr uint32_t kPage0 = 0x00000000u;
constexpr uint32_t kPage1 = 0x40000000u;
constexpr uint32_t kPage2WriteEnable = 0xA0000000u;
constexpr uint32_t kPage2 = 0x80000000u;
constexpr uint32_t kPage0Fields = 0x00073FF0u; // bits 18-16 and 13-4
constexpr uint32_t kPage0Status = 0x0000000Cu; // bits 3-2
constexpr uint32_t kPage1Fields = 0x03FFFFFFu;
constexpr uint32_t kEepromAddressShift = 8u;

// The pins of the serial lines on each generation.
struct BypassPins {
    uint32_t clock, data_out, data_in, clock_dir, data_out_dir, data_in_dir;
};
constexpr BypassPins kPinsJ23 = {1u << 7, 1u << 0, 1u << 6, 1u << 15, 1u << 8, 1u << 14};
constexpr BypassPins kPinsJ46 = {1u << 2, 1u << 0, 1u << 1, 1u << 10, 1u << 8, 1u << 9};

void Put(tesk_hw *hw, uint32_t esdp)
{
    tesk_write_reg(hw, TESK_ESDP, esdp);
    tesk_write_flush(hw);
    KepDelayMilliseconds(kBitDelayMs);
}
} // namespace

int32_t tesk_bypass_rw_generic(tesk_hw *hw, uint32_t cmd, uint32_t *status)
{
    TESK_DEBUG_ENTER();
    if (status == nullptr) {
        return TESK_ERR_PARAM;
    }
    *status = 0;
    const BypassPins *pins = nullptr;
    if (hw->mac.type == tesk_mac_J23) {
        pins = &kPinsJ23;
    } else if (hw->mac.type == tesk_mac_J46) {
        pins = &kPinsJ46;
    } else {
        return TESK_ERR_DEVICE_NOT_SUPPORTED;
    }
    uint32_t esdp = tesk_read_reg(hw, TESK_ESDP);
    esdp |= pins->clock_dir | pins->data_out_dir;
    esdp &= ~pins->data_in_dir;
    esdp |= pins->clock;
    // Start: data falls while the clock is high.
    Put(hw, esdp | pins->data_out);
    esdp &= ~pins->data_out;
    Put(hw, esdp);
    esdp &= ~pins->clock;
    Put(hw, esdp);
    for (int32_t bit = 31; bit >= 0; bit--) {
        if ((cmd >> bit) & 1u) {
            esdp |= pins->data_out;
        } else {
            esdp &= ~pins->data_out;
        }
        Put(hw, esdp);
        Put(hw, esdp | pins->clock);
        Put(hw, esdp);
        const uint32_t in = tesk_read_reg(hw, TESK_ESDP);
        *status = (*status << 1) | ((in & pins->data_in) != 0 ? 1u : 0u);
        KepDelayMilliseconds(kBitDelayMs);
    }
    // Stop: data rises while the clock is high.
    esdp &= ~pins->data_out;
    esdp |= pins->clock;
    Put(hw, esdp);
    tesk_write_reg(hw, TESK_ESDP, esdp | pins->data_out);
    tesk_write_flush(hw);
    *status = (*status & kStatusMask) | (cmd & kPageMask);
    return TESK_SUCCESS;
}

bool tesk_bypass_valid_rd_generic(uint32_t in_reg, uint32_t out_reg)
{
    if ((in_reg & kPageMask) != (out_reg & kPageMask)) {
        return false;
    }
    switch (in_reg & kPageMask) {
    case kPage0:
        return (in_reg & kPage0Fields) == (out_reg & kPage0Fields) && (out_reg & kPage0Status) != 0;
    case kPage1:
        return (in_reg & kPage1Fields) == (out_reg & kPage1Fields);
    default:
        return true;
    }
}

int32_t tesk_bypass_set_generic(tesk_hw *hw, uint32_t cmd, uint32_t event, uint32_t action)
{
    TESK_DEBUG_ENTER();
    uint32_t status = 0;
    if (tesk_bypass_rw_generic(hw, cmd, &status) != TESK_SUCCESS) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    const uint32_t value = action | (status & ~event);
    const uint32_t written = value | kWriteEnable;
    if (tesk_bypass_rw_generic(hw, written, &status) != TESK_SUCCESS) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    if ((value & kPageMask) != kPage0) {
        KepDelayMilliseconds(kSettleMs);
        return TESK_SUCCESS;
    }
    for (uint32_t i = 0; i < kReadBackAttempts; i++) {
        if (tesk_bypass_rw_generic(hw, kPage0, &status) != TESK_SUCCESS) {
            return TESK_ERR_INVALID_ARGUMENT;
        }
        if (tesk_bypass_valid_rd_generic(written, status)) {
            return TESK_SUCCESS;
        }
    }
    return TESK_ERR_BYPASS;
}

int32_t tesk_bypass_rd_eep_generic(tesk_hw *hw, uint32_t addr, uint8_t *value)
{
    TESK_DEBUG_ENTER();
    uint32_t status = 0;
    if (tesk_bypass_rw_generic(hw, kPage2WriteEnable | (addr << kEepromAddressShift), &status) != TESK_SUCCESS) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    KepDelayMilliseconds(kSettleMs);
    if (tesk_bypass_rw_generic(hw, kPage2 | (addr << kEepromAddressShift), &status) != TESK_SUCCESS) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    *value = static_cast<uint8_t>(status & 0xFFu);
    return TESK_SUCCESS;
}

// What the manageability firmware is doing: its mode, whether it wants the
// host to filter transmitted packets (the cookie in the host-interface RAM),
// whether it passes traffic through, and the flex window of its RAM.
#include "fumo_manage.h"

#include "fumo_api.h"
#include "fumo_mac.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint32_t FirmwareMode(uint32_t Fwsm) { return (Fwsm & FUMO_FWSM_MODE_MASK) >> FUMO_FWSM_MODE_SHIFT; }

// The flex window's busy bit clears within 10 polls, 5 ms apart.
bool WaitFlexIdle(fumo_hw *hw)
{
    for (uint32_t i = 0; i < FUMO_FLEX_BUSY_POLLS; i++) {
        if ((fumo_read_reg(hw, FUMO_MANC) & FUMO_MANC_FLEX_BUSY) == 0) {
            return true;
        }
        KepDelayMilliseconds(FUMO_FLEX_BUSY_POLL_MS);
    }
    return false;
}

// A byte of the RAM window through the register services: the dword that
// holds it, and the byte's shift within it.
uint32_t FlexDword(uint32_t Offset) { return FUMO_HOST_IF + (Offset & ~3u); }
uint32_t FlexShift(uint32_t Offset) { return 8 * (Offset & 3u); }

} // namespace

bool fumo_check_mng_mode_generic(fumo_hw *hw)
{
    Trace(__func__);
    return FirmwareMode(fumo_read_reg(hw, FUMO_FWSM)) == FUMO_FWSM_MODE_IAMT;
}

bool fumo_enable_tx_pkt_filtering_generic(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.tx_pkt_filtering = 1;
    if (fumo_check_mng_mode(hw) && fumo_mng_enable_host_if_generic(hw) == FUMO_SUCCESS) {
        for (uint32_t i = 0; i < FUMO_MNG_COOKIE_SIZE / 4; i++) {
            const uint32_t dword = fumo_read_reg(hw, FUMO_HOST_IF + FUMO_HI_COOKIE_OFFSET + 4 * i);
            for (uint32_t j = 0; j < 4; j++) {
                hw->mng_cookie[4 * i + j] = static_cast<uint8_t>(dword >> (8 * j));
            }
        }
        const uint8_t checksum = hw->mng_cookie[FUMO_MNG_COOKIE_CHECKSUM];
        hw->mng_cookie[FUMO_MNG_COOKIE_CHECKSUM] = 0;
        const uint32_t signature = static_cast<uint32_t>(hw->mng_cookie[0]) |
                                   static_cast<uint32_t>(hw->mng_cookie[1]) << 8 |
                                   static_cast<uint32_t>(hw->mng_cookie[2]) << 16 |
                                   static_cast<uint32_t>(hw->mng_cookie[3]) << 24;
        if (checksum != fumo_calculate_checksum(hw->mng_cookie, FUMO_MNG_COOKIE_SIZE) ||
            signature != FUMO_IAMT_SIGNATURE) {
            // A cookie that cannot be trusted: keep filtering.
            return true;
        }
        if ((hw->mng_cookie[FUMO_MNG_COOKIE_STATUS] & FUMO_MNG_COOKIE_TX_FILTER) != 0) {
            return true;
        }
    }
    hw->mac.tx_pkt_filtering = 0;
    return false;
}

bool fumo_enable_mng_pass_thru(fumo_hw *hw)
{
    Trace(__func__);
    if (!hw->mac.asf_firmware_present) {
        return false;
    }
    const uint32_t manc = fumo_read_reg(hw, FUMO_MANC);
    if ((manc & FUMO_MANC_RCV_TCO_EN) == 0) {
        return false;
    }
    if (hw->mac.has_fwsm) {
        const uint32_t factps = fumo_read_reg(hw, FUMO_FACTPS);
        const uint32_t fwsm = fumo_read_reg(hw, FUMO_FWSM);
        return (factps & FUMO_FACTPS_MNGCG) == 0 && FirmwareMode(fwsm) == FUMO_FWSM_MODE_PT;
    }
    if (hw->mac.type == fumo_Q39 || hw->mac.type == fumo_Q39_sibling) {
        const uint32_t factps = fumo_read_reg(hw, FUMO_FACTPS);
        uint16_t data = 0;
        return (factps & FUMO_FACTPS_MNGCG) == 0 &&
               fumo_read_nvm(hw, FUMO_NVM_INIT_CONTROL2_REG, 1, &data) == FUMO_SUCCESS &&
               (data & FUMO_NVM_INIT_CTRL2_MNGM) == FUMO_NVM_INIT_CTRL2_MNGM_PT;
    }
    return (manc & (FUMO_MANC_SMBUS_EN | FUMO_MANC_ASF_EN)) == FUMO_MANC_SMBUS_EN;
}

namespace {

// The bytes must lie inside the flex window and SMBus must be enabled.
int32_t CheckFlexAccess(fumo_hw *hw, uint32_t offset, const uint8_t *data, uint32_t length)
{
    if (data == nullptr || length == 0 || offset > FUMO_FLEX_WINDOW_SIZE || length > FUMO_FLEX_WINDOW_SIZE - offset) {
        return FUMO_ERR_PARAM;
    }
    if ((fumo_read_reg(hw, FUMO_MANC) & FUMO_MANC_SMBUS_EN) == 0) {
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_flex_read(fumo_hw *hw, uint32_t offset, uint8_t *data, uint32_t length)
{
    Trace(__func__);
    if (!hw->mac.asf_firmware_present) {
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    if (!hw->mac.arc_subsystem_valid) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flex Manageability registers and ARC subsystem not enabled.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    const int32_t status = CheckFlexAccess(hw, offset, data, length);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < length; i++) {
        if (!WaitFlexIdle(hw)) {
            return FUMO_ERR_HOST_INTERFACE_COMMAND;
        }
        const uint32_t at = offset + i;
        data[i] = static_cast<uint8_t>(fumo_read_reg(hw, FlexDword(at)) >> FlexShift(at));
    }
    return FUMO_SUCCESS;
}

int32_t fumo_flex_write(fumo_hw *hw, uint32_t offset, uint8_t *data, uint32_t length)
{
    Trace(__func__);
    if (!hw->mac.asf_firmware_present) {
        return FUMO_ERR_MAC_INIT;
    }
    const int32_t status = CheckFlexAccess(hw, offset, data, length);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < length; i++) {
        if (!WaitFlexIdle(hw)) {
            return FUMO_ERR_HOST_INTERFACE_COMMAND;
        }
        const uint32_t at = offset + i;
        const uint32_t shift = FlexShift(at);
        const uint32_t dword = fumo_read_reg(hw, FlexDword(at));
        fumo_write_reg(hw, FlexDword(at), (dword & ~(0xFFu << shift)) | static_cast<uint32_t>(data[i]) << shift);
    }
    return FUMO_SUCCESS;
}

// The J21 link: autonegotiation restart and set-up for a speed mask, the
// copper set-up through the PHY, the link check (through the module PHY on
// its boards), and the module EEPROM reached through that PHY's I2C
// master.
#include "kepdebugcategories.h"
#include "tesk_J21.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_i2c.h"
#include "tesk_phy.h"

namespace {

// The initializer's source has its own copy of this helper in an unnamed namespace, so a change to
// the field must be made in both.
uint32_t Select(uint32_t autoc) { return (autoc & TESK_J21_AUTOC_LMS_MASK) >> TESK_J21_AUTOC_LMS_SHIFT; }

// Selects 4 and 6 are the ones whose speeds come from the advertisement bits. Select 2, 1G with
// autonegotiation, is not included, so it is neither rewritten nor waited for.
bool Autonegotiated(uint32_t autoc)
{
    const uint32_t select = Select(autoc);
    return select == TESK_J21_LMS_KX4_KX || select == TESK_J21_LMS_KX4_KX_1G_AN;
}

// The module PHY's link: its status bit set and its fault bit clear.
bool ModulePhyLinkUp(tesk_hw *hw)
{
    // Both start at 0, so a status read that stores nothing reports link down. The status is read
    // twice and only the second value counts, which gives the current state should the first be a
    // latched one.
    uint16_t status = 0;
    uint16_t fault = 0;
    (void)tesk_read_phy_reg(hw, TESK_J21_NL_LINK_STATUS, TESK_MDIO_MMD_PMA_PMD, &status);
    (void)tesk_read_phy_reg(hw, TESK_J21_NL_LINK_STATUS, TESK_MDIO_MMD_PMA_PMD, &status);
    (void)tesk_read_phy_reg(hw, TESK_J21_NL_LINK_FAULT, TESK_MDIO_MMD_PMA_PMD, &fault);
    return (status & 0x1u) != 0 && (fault & 0x1u) == 0;
}

bool MacLinkUp(tesk_hw *hw) { return (tesk_read_reg(hw, TESK_J21_LINKS) & TESK_J21_LINKS_UP) != 0; }

} // namespace

// Sets the restart bit on top of the current mode, then optionally waits for completion. The wait
// is at most 45 polls of 100 ms, about 4.5 seconds, and is skipped for selects that Autonegotiated
// rejects. The 50 ms settling delay applies on success and on timeout alike.
int32_t tesk_start_mac_link_J21(tesk_hw *hw, bool autoneg_wait_to_complete)
{
    const uint32_t autoc = tesk_read_reg(hw, TESK_J21_AUTOC) | TESK_J21_AUTOC_RESTART;
    tesk_write_reg(hw, TESK_J21_AUTOC, autoc);
    if (autoneg_wait_to_complete && Autonegotiated(autoc)) {
        bool complete = false;
        for (uint32_t poll = 0; poll < TESK_J21_AUTONEG_POLLS && !complete; poll++) {
            complete = (tesk_read_reg(hw, TESK_J21_LINKS) & TESK_J21_LINKS_AN_COMPLETE) != 0;
            if (!complete) {
                KepDelayMilliseconds(TESK_J21_LINK_POLL_MS);
            }
        }
        if (!complete) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Autonegotiation did not complete.\n", __func__);
            KepDelayMilliseconds(TESK_J21_LINK_SETTLE_MS);
            return TESK_ERR_AUTONEG_NOT_COMPLETE;
        }
    }
    KepDelayMilliseconds(TESK_J21_LINK_SETTLE_MS);
    return TESK_SUCCESS;
}

// Cuts the requested speeds down to what the port can do, updates the advertisement and restarts
// the link. If the capabilities cannot be read the mask becomes 0, so that failure and an
// unsupported speed both return TESK_ERR_LINK_SETUP.
int32_t tesk_setup_mac_link_J21(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    uint32_t capabilities = 0;
    bool autoneg = false;
    const int32_t status = tesk_get_link_capabilities(hw, &capabilities, &autoneg);
    speed &= status == TESK_SUCCESS ? capabilities : 0u;
    if (speed == TESK_LINK_SPEED_UNKNOWN) {
        return TESK_ERR_LINK_SETUP;
    }
    const uint32_t autoc = tesk_read_reg(hw, TESK_J21_AUTOC);
    // Only the advertising modes are rewritten: 0xC0008000 with a 1G request becomes 0x40008000.
    // In a fixed mode the speed has been checked but the register keeps its value.
    if (Autonegotiated(autoc)) {
        uint32_t next = autoc & ~(TESK_J21_AUTOC_10G_ADV | TESK_J21_AUTOC_1G_ADV);
        if ((speed & TESK_LINK_SPEED_10GB_FULL) != 0) {
            next |= TESK_J21_AUTOC_10G_ADV;
        }
        if ((speed & TESK_LINK_SPEED_1GB_FULL) != 0) {
            next |= TESK_J21_AUTOC_1G_ADV;
        }
        // An unchanged word is not written here, but the restart below still happens.
        if (next != autoc) {
            tesk_write_reg(hw, TESK_J21_AUTOC, next);
        }
    }
    return tesk_start_mac_link_J21(hw, autoneg_wait_to_complete);
}

// The PHY is configured before the MAC link restarts. Only the PHY's status is returned, so a MAC
// autonegotiation timeout is not reported to the caller.
int32_t tesk_setup_copper_link_J21(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    const int32_t status = tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
    (void)tesk_start_mac_link_J21(hw, autoneg_wait_to_complete);
    return status;
}

// The return value is TESK_SUCCESS in every case; the answer is in *link_up. *speed is filled even
// when the link is down, where a clear 10G bit reads as 1G, so it has meaning only with *link_up
// true.
int32_t tesk_check_mac_link_J21(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete)
{
    const bool module_phy = hw->phy.type == TESK_PHY_TYPE_NL;
    auto up = [&] { return module_phy ? ModulePhyLinkUp(hw) : MacLinkUp(hw); };
    *link_up = up();
    // The link has already been sampled once, so a limit of N polls means up to N + 1 samples, 100
    // ms apart.
    for (uint32_t poll = 0; link_up_wait_to_complete && !*link_up && poll < hw->mac.max_link_up_polls; poll++) {
        KepDelayMilliseconds(TESK_J21_LINK_POLL_MS);
        *link_up = up();
    }
    const uint32_t links = tesk_read_reg(hw, TESK_J21_LINKS);
    *speed = (links & TESK_J21_LINKS_10G) != 0 ? TESK_LINK_SPEED_10GB_FULL : TESK_LINK_SPEED_1GB_FULL;
    // For device 0x150B this can add up to 5 seconds (50 polls of 100 ms), even when the caller
    // did not ask to wait.
    if (*link_up && tesk_validate_link_ready(hw) != TESK_SUCCESS) {
        *link_up = false;
    }
    return TESK_SUCCESS;
}

int32_t tesk_validate_link_ready(tesk_hw *hw)
{
    if (hw->device_id != TESK_DEV_ID_J21_COPPER_LINK_CHECK) {
        return TESK_SUCCESS;
    }
    for (uint32_t poll = 0; poll < TESK_J21_LINK_READY_POLLS; poll++) {
        // Cleared on each pass, so bits from an earlier poll cannot count if a read stores
        // nothing.
        uint16_t value = 0;
        (void)tesk_read_phy_reg(hw, TESK_J21_LINK_READY_REGISTER, TESK_MDIO_MMD_AUTO_NEG, &value);
        // Both bits must be set in the same read: 0x0024 passes, 0x0020 alone keeps polling.
        if ((value & TESK_J21_LINK_READY_BITS) == TESK_J21_LINK_READY_BITS) {
            return TESK_SUCCESS;
        }
        KepDelayMilliseconds(TESK_J21_LINK_POLL_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Link was indicated but link is down\n", __func__);
    return TESK_ERR_LINK_SETUP;
}

// Reads one byte through the PHY's I2C master. The port's semaphore is held across command,
// polling and data read, so another holder cannot replace the command in between. After it is
// taken, all paths reach the single release at the end. *data is written only on success.
int32_t tesk_read_i2c_phy_J21(tesk_hw *hw, uint8_t dev_addr, uint8_t byte_offset, uint8_t *data)
{
    const uint32_t mask =
        (tesk_read_reg(hw, TESK_STATUS) & TESK_J21_STATUS_PORT_1) != 0 ? TESK_GSSR_PHY1_SM : TESK_GSSR_PHY0_SM;
    if (tesk_acquire_swfw_semaphore(hw, mask) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    // This is the result for a PHY of another type, for which no transfer is attempted.
    int32_t status = TESK_ERR_PHY;
    if (hw->phy.type == TESK_PHY_TYPE_NL) {
        // Device address with the read bit goes in the high byte, offset in the low: address 0xA0
        // and offset 0x14 give 0xA114.
        const uint16_t command = static_cast<uint16_t>(((dev_addr | 1u) << 8) | byte_offset);
        (void)tesk_write_phy_reg(hw, TESK_J21_NL_I2C_COMMAND, TESK_MDIO_MMD_PMA_PMD, command);
        // Polls for up to 100 times 10 ms, about a second. If the state never leaves busy, the
        // loop ends with it still busy and the failure branch below is taken.
        uint16_t state = TESK_J21_NL_I2C_BUSY;
        for (uint32_t poll = 0; poll < TESK_J21_NL_I2C_POLLS; poll++) {
            uint16_t value = 0;
            (void)tesk_read_phy_reg(hw, TESK_J21_NL_I2C_STATUS, TESK_MDIO_MMD_PMA_PMD, &value);
            state = value & TESK_J21_NL_I2C_STATUS_MASK;
            if (state != TESK_J21_NL_I2C_BUSY) {
                break;
            }
            KepDelayMilliseconds(TESK_J21_NL_I2C_POLL_MS);
        }
        // Only state 1 is success. States 0 and 2, and a timeout still at 3, are reported as no
        // module present.
        if (state == TESK_J21_NL_I2C_DONE) {
            uint16_t value = 0;
            (void)tesk_read_phy_reg(hw, TESK_J21_NL_I2C_DATA, TESK_MDIO_MMD_PMA_PMD, &value);
            *data = static_cast<uint8_t>(value >> 8);
            status = TESK_SUCCESS;
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read did not pass.\n", __func__);
            status = TESK_ERR_SFP_NOT_PRESENT;
        }
    }
    tesk_release_swfw_semaphore(hw, mask);
    return status;
}

int32_t tesk_read_i2c_eeprom_J21(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data)
{
    return tesk_read_i2c_phy_J21(hw, TESK_I2C_EEPROM_DEV_ADDR, byte_offset, eeprom_data);
}

int32_t tesk_read_i2c_sff8472_J21(tesk_hw *hw, uint8_t byte_offset, uint8_t *sff8472_data)
{
    return tesk_read_i2c_phy_J21(hw, TESK_I2C_EEPROM_DEV_ADDR2, byte_offset, sff8472_data);
}

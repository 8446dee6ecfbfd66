// Energy Efficient Ethernet of the server family: Q73 advertises it and
// enables low-power idle through MAC registers; Q74's external PHYs are
// set up through their own registers and MMD devices 3 and 7.
#include "fumo_q60_nvm.h"

#include "fumo_api.h"
#include "fumo_phy.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

// The external PHYs of Q74 that support EEE.
constexpr uint32_t kQ74EeePhyA = 0x01410EA0;
constexpr uint32_t kQ74EeePhyB = 0x01410DD0;

// Their registers: page select (22), the page-18 control word (0), the EEE
// advertisement (MMD 7 register 60) and the PCS status (MMD 3 register 1).
constexpr uint32_t kPhyPageSelect = 22;
constexpr uint16_t kPhyEeePage = 18;
constexpr uint16_t kPhyDefaultPage = 0;
constexpr uint32_t kPhyPage18Control = 0;
constexpr uint16_t kPhyPage18EeeEnable = 0x0001;
constexpr uint8_t kMmdAutoneg = 7;
constexpr uint16_t kMmdEeeAdvertisement = 60;
constexpr uint16_t kMmdEeeAdv100M = 0x0002;
constexpr uint16_t kMmdEeeAdv1G = 0x0004;
constexpr uint8_t kMmdPcs = 3;
constexpr uint16_t kMmdPcsStatus = 1;
constexpr uint16_t kMmdPcsLpiStatus = 0x0C00;   // transmit or receive LPI received

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

bool IsQ74EeePhy(const fumo_hw *hw) { return hw->phy.id == kQ74EeePhyA || hw->phy.id == kQ74EeePhyB; }

uint16_t WithBit(uint16_t value, uint16_t bit, bool on)
{
    return static_cast<uint16_t>(on ? (value | bit) : (value & ~bit));
}

uint32_t WithBit32(uint32_t value, uint32_t bit, bool on) { return on ? (value | bit) : (value & ~bit); }

} // namespace

int32_t fumo_set_eee_q73(fumo_hw *hw, bool adv1G, bool adv100M)
{
    Trace(__func__);
    if (hw->mac.type < fumo_Q73 || hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        return FUMO_SUCCESS;
    }
    uint32_t advertise = fumo_read_reg(hw, FUMO_EEE_ADVERTISE);
    uint32_t control = fumo_read_reg(hw, FUMO_EEE_LPI_CTRL);
    if (hw->dev_spec._Q60.eee_disable != 0) {
        advertise &= ~(FUMO_EEE_ADV_1G | FUMO_EEE_ADV_100M);
        control &= ~FUMO_EEE_LPI_ENABLE;
    } else {
        advertise = WithBit32(advertise, FUMO_EEE_ADV_1G, adv1G);
        advertise = WithBit32(advertise, FUMO_EEE_ADV_100M, adv100M);
        if ((fumo_read_reg(hw, FUMO_EEE_SETUP) & FUMO_EEE_SETUP_LPI_CLK_STOP) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: LPI Clock Stop Bit should not be set!\n", __func__);
        }
        control |= FUMO_EEE_LPI_ENABLE;
    }
    fumo_write_reg(hw, FUMO_EEE_ADVERTISE, advertise);
    fumo_write_reg(hw, FUMO_EEE_LPI_CTRL, control);
    // Read back so that both writes have reached the device.
    (void)fumo_read_reg(hw, FUMO_EEE_ADVERTISE);
    (void)fumo_read_reg(hw, FUMO_EEE_LPI_CTRL);
    return FUMO_SUCCESS;
}

int32_t fumo_set_eee_q74(fumo_hw *hw, bool adv1G, bool adv100M)
{
    Trace(__func__);
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER || !IsQ74EeePhy(hw)) {
        return FUMO_SUCCESS;
    }
    uint16_t advertisement = 0;
    int32_t status = FUMO_SUCCESS;
    if (hw->dev_spec._Q60.eee_disable != 0) {
        status = fumo_read_xmdio_reg(hw, kMmdEeeAdvertisement, kMmdAutoneg, &advertisement);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        advertisement = static_cast<uint16_t>(advertisement & ~(kMmdEeeAdv100M | kMmdEeeAdv1G));
        return fumo_write_xmdio_reg(hw, kMmdEeeAdvertisement, kMmdAutoneg, advertisement);
    }
    // Turn EEE on in the PHY's page-18 control word, then advertise.
    status = fumo_write_phy_reg(hw, kPhyPageSelect, kPhyEeePage);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint16_t control = 0;
    status = fumo_read_phy_reg(hw, kPhyPage18Control, &control);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_phy_reg(hw, kPhyPage18Control, static_cast<uint16_t>(control | kPhyPage18EeeEnable));
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_phy_reg(hw, kPhyPageSelect, kPhyDefaultPage);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_read_xmdio_reg(hw, kMmdEeeAdvertisement, kMmdAutoneg, &advertisement);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    advertisement = WithBit(advertisement, kMmdEeeAdv100M, adv100M);
    advertisement = WithBit(advertisement, kMmdEeeAdv1G, adv1G);
    return fumo_write_xmdio_reg(hw, kMmdEeeAdvertisement, kMmdAutoneg, advertisement);
}

int32_t fumo_get_eee_status_q74(fumo_hw *hw, bool *status)
{
    Trace(__func__);
    if (status == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (!IsQ74EeePhy(hw)) {
        return FUMO_SUCCESS;
    }
    uint16_t pcsStatus = 0;
    const int32_t result = fumo_read_xmdio_reg(hw, kMmdPcsStatus, kMmdPcs, &pcsStatus);
    if (result != FUMO_SUCCESS) {
        return result;
    }
    *status = (pcsStatus & kMmdPcsLpiStatus) != 0;
    return FUMO_SUCCESS;
}

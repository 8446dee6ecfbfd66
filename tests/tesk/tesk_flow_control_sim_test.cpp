// Flow control on simulated 10-gigabit adapters: the resolution of local
// and partner pause abilities into the mode in use (directly and through
// the 1 Gb/s PCS and backplane registers of a J23), the fall-backs to the
// requested mode, the advertisement written by the set-up, and the MAC
// programmed by the enable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_api.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_port_services.h"
#include "tesk_port_sim_host.h"

namespace {

constexpr uint32_t kSym = 0x1u;
constexpr uint32_t kAsm = 0x2u;

class TeskFlowControlTest : public TeskPortSimTest {
protected:
    void SetUp() override
    {
        TeskPortSimTest::SetUp();
        hw_ = Open(kBusJ23);
        ASSERT_NE(nullptr, hw_);
    }
    void Put(uint32_t Offset, uint32_t Value) { ASSERT_TRUE(SimDeviceStoreRegister(Device(kBusJ23), Offset, Value)); }
    uint32_t Reg(uint32_t Offset) { return tesk_read_reg(hw_, Offset); }
    tesk_hw *hw_ = nullptr;
};

// Local and partner abilities (kSym / kAsm bits) and the requested mode.
struct Resolution {
    const char *What;
    uint32_t Local, Partner, Requested, Mode;
};
const Resolution kResolutions[] = {
    {"both symmetric, full requested", kSym, kSym, TESK_FC_FULL, TESK_FC_FULL},
    {"both symmetric, receive requested", kSym | kAsm, kSym, TESK_FC_RX_PAUSE, TESK_FC_RX_PAUSE},
    {"both symmetric, transmit requested", kSym, kSym | kAsm, TESK_FC_TX_PAUSE, TESK_FC_RX_PAUSE},
    {"local asymmetric only, partner both", kAsm, kSym | kAsm, TESK_FC_FULL, TESK_FC_TX_PAUSE},
    {"local both, partner asymmetric only", kSym | kAsm, kAsm, TESK_FC_FULL, TESK_FC_RX_PAUSE},
    {"both asymmetric only", kAsm, kAsm, TESK_FC_FULL, TESK_FC_NONE},
    {"local symmetric only, partner asymmetric only", kSym, kAsm, TESK_FC_FULL, TESK_FC_NONE},
    {"local asymmetric only, partner symmetric only", kAsm, kSym, TESK_FC_FULL, TESK_FC_NONE},
};

TEST_F(TeskFlowControlTest, ResolutionOfAbilities)
{
    for (const Resolution &r : kResolutions) {
        SCOPED_TRACE(r.What);
        hw_->mac.fc.requested_mode = r.Requested;
        hw_->mac.fc.current_mode = 0xEEu;
        // Abilities in bits 10/11 (local) and 28/29 (partner), with a
        // marker bit so that neither word is zero.
        const uint32_t local = 0x1u | (r.Local & kSym ? 0x400u : 0u) | (r.Local & kAsm ? 0x800u : 0u);
        const uint32_t partner = 0x1u | (r.Partner & kSym ? 0x10000000u : 0u) | (r.Partner & kAsm ? 0x20000000u : 0u);
        ASSERT_EQ(TESK_SUCCESS, tesk_negotiate_fc(hw_, local, partner, 0x400u, 0x800u, 0x10000000u, 0x20000000u));
        EXPECT_EQ(r.Mode, hw_->mac.fc.current_mode);
    }
    hw_->mac.fc.current_mode = TESK_FC_FULL;
    EXPECT_EQ(TESK_ERR_FC_NOT_NEGOTIATED, tesk_negotiate_fc(hw_, 0, 0x400u, 0x400u, 0x800u, 0x400u, 0x800u));
    EXPECT_EQ(TESK_FC_FULL, hw_->mac.fc.current_mode);
}

TEST_F(TeskFlowControlTest, ReceiveOnlyIsLoggedWithoutSpaces)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    hw_->mac.fc.requested_mode = TESK_FC_RX_PAUSE;
    ASSERT_EQ(TESK_SUCCESS, tesk_negotiate_fc(hw_, 0x400u, 0x400u, 0x400u, 0x800u, 0x400u, 0x800u));
    EXPECT_NE(std::string::npos, capture.Text().find("tesk_negotiate_fc: Flow Control=RX PAUSE frames only\n"));
}

TEST_F(TeskFlowControlTest, BackplaneAndFiberAutonegotiationThroughTheRegisters)
{
    const struct Case {
        const char *What;
        uint32_t Media;
        uint32_t Links;
        uint32_t Links2;
        uint32_t Local, Partner; // register values of the medium
        bool Negotiated;
        uint32_t Mode;
    } cases[] = {
        {"backplane full", TESK_MEDIA_TYPE_BACKPLANE, 0xF0000000u, 0x40u, 0x30000000u, 0xC00u, true, TESK_FC_FULL},
        {"backplane partner asymmetric", TESK_MEDIA_TYPE_BACKPLANE, 0xF0000000u, 0x40u, 0x30000000u, 0x800u, true,
         TESK_FC_RX_PAUSE},
        {"backplane not complete", TESK_MEDIA_TYPE_BACKPLANE, 0x70000000u, 0x40u, 0x30000000u, 0xC00u, false,
         TESK_FC_FULL},
        {"backplane partner not AN-capable", TESK_MEDIA_TYPE_BACKPLANE, 0xF0000000u, 0x0u, 0x30000000u, 0xC00u,
         false, TESK_FC_FULL},
        {"fiber at 1G", TESK_MEDIA_TYPE_FIBER, 0xE0000000u, 0, 0x100u, 0x180u, true, TESK_FC_TX_PAUSE},
        {"fiber at 10G never negotiates", TESK_MEDIA_TYPE_FIBER, 0xF0000000u, 0, 0x100u, 0x180u, false,
         TESK_FC_FULL},
        {"link down", TESK_MEDIA_TYPE_BACKPLANE, 0x0u, 0x40u, 0x30000000u, 0x800u, false, TESK_FC_FULL},
    };
    hw_->mac.fc.fc_autoneg_disabled = false; // the module opens its adapters with it set
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        hw_->phy.media_type = c.Media;
        hw_->mac.fc.requested_mode = TESK_FC_FULL;
        hw_->mac.fc.current_mode = TESK_FC_NONE;
        Put(TESK_LINKS, c.Links);
        Put(TESK_LINKS2, c.Links2);
        if (c.Media == TESK_MEDIA_TYPE_BACKPLANE) {
            Put(TESK_AUTOC, c.Local);
            Put(TESK_ANLP1, c.Partner);
        } else {
            Put(TESK_PCS1GLSTA, TESK_PCS1GLSTA_AN_COMPLETE);
            Put(TESK_PCS1GANA, c.Local);
            Put(TESK_PCS1GANLP, c.Partner);
        }
        tesk_fc_autoneg(hw_);
        EXPECT_EQ(c.Negotiated, hw_->mac.fc.fc_was_autonegged);
        EXPECT_EQ(c.Mode, hw_->mac.fc.current_mode);
    }
    // Disabled autonegotiation keeps the requested mode.
    hw_->mac.fc.fc_autoneg_disabled = true;
    hw_->mac.fc.requested_mode = TESK_FC_TX_PAUSE;
    tesk_fc_autoneg(hw_);
    EXPECT_FALSE(hw_->mac.fc.fc_was_autonegged);
    EXPECT_EQ(TESK_FC_TX_PAUSE, hw_->mac.fc.current_mode);
}

TEST_F(TeskFlowControlTest, SetUpWritesTheAdvertisement)
{
    hw_->phy.media_type = TESK_MEDIA_TYPE_FIBER;
    const struct {
        uint32_t Requested;
        uint32_t Pcs;
    } cases[] = {{TESK_FC_NONE, 0x0u}, {TESK_FC_TX_PAUSE, 0x100u}, {TESK_FC_RX_PAUSE, 0x180u},
                 {TESK_FC_FULL, 0x180u}, {TESK_FC_DEFAULT, 0x180u}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Requested);
        tesk_write_reg(hw_, TESK_PCS1GANA, 0x20u | 0x180u); // other bits stay
        hw_->mac.fc.requested_mode = c.Requested;
        ASSERT_EQ(TESK_SUCCESS, tesk_setup_fc(hw_));
        EXPECT_EQ(0x20u | c.Pcs, Reg(TESK_PCS1GANA));
    }
    EXPECT_EQ(TESK_FC_FULL, hw_->mac.fc.requested_mode); // the default became full
    hw_->mac.fc.requested_mode = 5;
    EXPECT_EQ(TESK_ERR_CONFIG, tesk_setup_fc(hw_));
    // Strict IEEE refuses receive-only pause and keeps the PCS timeout off.
    hw_->mac.fc.strict_ieee = true;
    hw_->mac.fc.requested_mode = TESK_FC_RX_PAUSE;
    tesk_write_reg(hw_, TESK_PCS1GANA, 0x0u);
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_setup_fc(hw_));
    EXPECT_EQ(0x0u, Reg(TESK_PCS1GANA));
    tesk_write_reg(hw_, TESK_PCS1GLCTL, 0x40001u);
    hw_->mac.fc.requested_mode = TESK_FC_FULL;
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_fc(hw_));
    EXPECT_EQ(0x1u, Reg(TESK_PCS1GLCTL));
}

TEST_F(TeskFlowControlTest, EnableProgramsTheMac)
{
    tesk_fc_info &fc = hw_->mac.fc;
    fc.fc_autoneg_disabled = true;
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        tesk_write_reg(hw_, TESK_RXPBSIZE(i), (64u + i) << 10);
    }
    tesk_write_reg(hw_, TESK_MFLCN, 0xFFFu);
    tesk_write_reg(hw_, TESK_FCCFG, 0x18u);
    // No pause time: refused before anything is written.
    fc.pause_time = 0;
    fc.requested_mode = TESK_FC_FULL;
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_fc_enable(hw_));
    EXPECT_EQ(0xFFFu, Reg(TESK_MFLCN));

    // Receive pause: the water marks are not looked at; the thresholds
    // keep 24 KB of each class's buffer.
    fc.pause_time = 0x680;
    fc.requested_mode = TESK_FC_RX_PAUSE;
    fc.current_mode = TESK_FC_RX_PAUSE;
    fc.high_water[0] = 20;
    fc.low_water[0] = 20;
    ASSERT_EQ(TESK_SUCCESS, tesk_fc_enable(hw_));
    EXPECT_EQ(TESK_MFLCN_RFCE | TESK_MFLCN_PMCF | 0x1u, Reg(TESK_MFLCN));
    EXPECT_EQ(0x0u, Reg(TESK_FCCFG));
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0u, Reg(TESK_FCRTL(i)));
        EXPECT_EQ(((64u + i) << 10) - 0x6000u, Reg(TESK_FCRTH(i)));
    }
    for (uint32_t i = 0; i < TESK_FCTTV_COUNT; i++) {
        EXPECT_EQ(0x06800680u, Reg(TESK_FCTTV(i)));
    }
    EXPECT_EQ(0x340u, Reg(TESK_FCRTV));

    // Full pause: equal marks are refused; good ones are written.
    fc.requested_mode = TESK_FC_FULL;
    fc.current_mode = TESK_FC_FULL;
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_fc_enable(hw_));
    fc.low_water[0] = 10;
    ASSERT_EQ(TESK_SUCCESS, tesk_fc_enable(hw_));
    EXPECT_EQ(TESK_FCCFG_TFCE_802_3X, Reg(TESK_FCCFG));
    EXPECT_EQ((10u << 10) | TESK_FCRT_ENABLE, Reg(TESK_FCRTL(0)));
    EXPECT_EQ((20u << 10) | TESK_FCRT_ENABLE, Reg(TESK_FCRTH(0)));
    EXPECT_EQ(0u, Reg(TESK_FCRTL(1)));
    // A mode the MAC does not know.
    fc.requested_mode = 4;
    EXPECT_EQ(TESK_ERR_CONFIG, tesk_fc_enable(hw_));
}

} // namespace

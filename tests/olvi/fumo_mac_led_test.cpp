// LEDs of the generic MAC on the register model: the NVM default word, the
// two modes derived from it, set-up, clean-up, blinking and on/off by media.
#include <gtest/gtest.h>

#include <string>

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "olvi_register_model.h"

namespace {

// Checks how the generic LED functions turn an NVM word into register values and how they act on
// each kind of media. The word holds one code per LED, from which fumo_id_led_init_generic builds
// ledctl_mode1 and ledctl_mode2 next to a saved ledctl_default. Copper set-up and off write mode
// 1, on writes mode 2, blinking starts from mode 2, and clean-up writes the default back. Fiber
// uses fixed LED values or control register bits instead, and the internal SerDes is left alone by
// set-up, on and off.
class FumoMacLedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hw().mac.type = fumo_Q60;
        fumo_init_mac_ops_generic(&hw());
        hw().nvm.ops.valid_led_default = fumo_valid_led_default_generic;
    }
    fumo_hw &hw() { return model_.Hw(); }

    OlviRegisterModel model_;
    FumoMacFakes fakes_{model_.Hw()};
};

TEST_F(FumoMacLedTest, LedDefaultWordFromTheNvm)
{
    // Both 0x0000 and 0xFFFF count as unprogrammed and are replaced by 0x8911. A failed read gives
    // the same word and still returns success, so the caller cannot tell the cases apart.
    const struct {
        bool Fails;
        uint16_t Word;
        uint16_t Expected;
    } cases[] = {{false, 0x1234, 0x1234}, {false, 0x0000, 0x8911}, {false, 0xFFFF, 0x8911}, {true, 0x1234, 0x8911}};
    for (const auto &c : cases) {
        SCOPED_TRACE(OlviHex(c.Word) + (c.Fails ? " unreadable" : ""));
        fakes_.NvmWords[0x04] = c.Word;
        fakes_.NvmFailing.clear();
        if (c.Fails) {
            fakes_.NvmFailing.insert(0x04);
        }
        uint16_t data = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_valid_led_default_generic(&hw(), &data));
        EXPECT_EQ(c.Expected, data);
    }
}

TEST_F(FumoMacLedTest, IdLedInitDerivesBothModesFromTheCodes)
{
    // Codes per LED (low nibble first): 4 (on/def), 8 (off/on), 9 (off/off), 1 (def/def).
    fakes_.NvmWords[0x04] = 0x1984;
    // Each byte belongs to one LED, and a "def" code copies that byte. On is 0x0E and off 0x0F, so
    // LED 0 with code 4 gets 0x0E in mode 1 and keeps 0x11 in mode 2.
    model_.Register(kTestLedctl) = 0x44332211;
    EXPECT_EQ(FUMO_SUCCESS, fumo_id_led_init_generic(&hw()));
    EXPECT_EQ(0x44332211u, hw().mac.ledctl_default);
    EXPECT_EQ(0x440F0F0Eu, hw().mac.ledctl_mode1);
    EXPECT_EQ(0x440F0E11u, hw().mac.ledctl_mode2);

    // Codes 2, 3, 5, 6: mode 2 on, off, on, off; mode 1 default, default, on, on.
    fakes_.NvmWords[0x04] = 0x6532;
    EXPECT_EQ(FUMO_SUCCESS, fumo_id_led_init_generic(&hw()));
    EXPECT_EQ(0x0E0E2211u, hw().mac.ledctl_mode1);
    EXPECT_EQ(0x0F0E0F0Eu, hw().mac.ledctl_mode2);

    hw().nvm.ops.valid_led_default = [](fumo_hw *, uint16_t *) -> int32_t { return FUMO_ERR_NVM; };
    // A marker value: it survives because the NVM error returns before the register is copied into
    // the default.
    hw().mac.ledctl_default = 7;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_id_led_init_generic(&hw()));
    EXPECT_EQ(7u, hw().mac.ledctl_default);
}

TEST_F(FumoMacLedTest, SetupRefusesUnlessInstalledAndDependsOnTheMedia)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    hw().mac.ledctl_mode1 = 0x0F0F0F0F;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_setup_led_generic(&hw())) << "not the installed operation";
    EXPECT_TRUE(model_.Writes().empty());

    // The function runs only while it is itself the installed operation; the direct call above was
    // refused because another one was in the slot.
    hw().mac.ops.setup_led = fumo_setup_led_generic;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_led(&hw()));
    EXPECT_EQ(0x0F0F0F0Fu, model_.Register(kTestLedctl));

    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    // Fiber saves the whole register as the default and then changes only the byte of LED 0, from
    // 0xF7 to 0x3F.
    model_.Register(kTestLedctl) = 0x123456F7;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_led(&hw()));
    EXPECT_EQ(0x123456F7u, hw().mac.ledctl_default);
    EXPECT_EQ(0x1234563Fu, model_.Register(kTestLedctl));

    hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    model_.ClearLog();
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_led(&hw()));
    EXPECT_TRUE(model_.Writes().empty());

    // Restores the default saved in the fiber step, as the SerDes set-up did not replace it.
    EXPECT_EQ(FUMO_SUCCESS, fumo_cleanup_led_generic(&hw()));
    EXPECT_EQ(0x123456F7u, model_.Register(kTestLedctl));
}

TEST_F(FumoMacLedTest, BlinkTurnsTheLedsThatModeTwoLightsIntoBlinkingOnes)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    EXPECT_EQ(FUMO_SUCCESS, fumo_blink_led_generic(&hw()));
    EXPECT_EQ(0x8Eu, model_.Register(kTestLedctl));

    // LED 0 on (0xE, not inverted), LED 1 off, LED 2 0xF with an inverted
    // default (so it is lit), LED 3 0xE with an inverted default (so it is dark).
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    // LED 0 goes from 0x2E to 0xAE by adding the blink bit 0x80. LED 2 goes from 0x3F to 0xBE: it
    // gets the blink bit and its mode changes from 0xF to 0xE. LEDs 1 and 3 are dark and keep 0x0F
    // and 0x4E.
    hw().mac.ledctl_mode2 = 0x4E3F0F2E;
    hw().mac.ledctl_default = 0x40400000;
    EXPECT_EQ(FUMO_SUCCESS, fumo_blink_led_generic(&hw()));
    EXPECT_EQ(0x4EBE0FAEu, model_.Register(kTestLedctl));
}

TEST_F(FumoMacLedTest, OnAndOffByMedia)
{
    hw().mac.ledctl_mode1 = 0x11;
    hw().mac.ledctl_mode2 = 0x22;
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_on_generic(&hw()));
    EXPECT_EQ(0x22u, model_.Register(kTestLedctl));
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_off_generic(&hw()));
    EXPECT_EQ(0x11u, model_.Register(kTestLedctl));

    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    // On sets 0x00400000 and clears 0x00040000; off sets both. Bit 0 must come through unchanged.
    model_.Register(kTestCtrl) = 0x00040001;
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_on_generic(&hw()));
    EXPECT_EQ(0x00400001u, model_.Register(kTestCtrl));
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_off_generic(&hw()));
    EXPECT_EQ(0x00440001u, model_.Register(kTestCtrl));

    hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    model_.ClearLog();
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_on_generic(&hw()));
    EXPECT_EQ(FUMO_SUCCESS, fumo_led_off_generic(&hw()));
    EXPECT_TRUE(model_.Writes().empty());
}

} // namespace

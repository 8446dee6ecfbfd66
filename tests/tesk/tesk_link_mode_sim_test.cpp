// The J21/J23 link mode read from the auto-negotiation control words of a
// simulated adapter, with its text in the access layer's registry.
#include <gtest/gtest.h>

#include <string>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "keplink.h"
#include "kepregister.h"
#include "tesk_init_test_host.h"
#include "tesk_link_mode.h"
#include "tesk_opened_adapter.h"

namespace {

// Writes raw control words into an adapter, decodes them into a mode code and compares the text of
// that code with the expected name. For a known mode, the access layer must then give the same
// code and the same text as the driver functions, so the two cannot drift apart.
constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j21]\nfamily = 10g\nlocation = 0000:31:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:32:00.0\ndevice = 0x10FB\ndriver = teskn\n";
constexpr uint8_t kJ21Bus = 0x31;
constexpr uint8_t kJ23Bus = 0x32;

class TeskLinkMode : public TeskOnSimHost {
protected:
    TeskLinkMode() : TeskOnSimHost(kHost) {}
};

TEST_F(TeskLinkMode, ControlWordsReadAsTheirMode)
{
    // Near misses sit beside valid words: on J21 0xC280 names a mode, but 0xC200, without 0x080,
    // is unknown. On J23 the second word decides for select 0x6000: 0x20000 is SFI, 0x10000 XFI, 0
    // KR, and both bits together unknown. Names are compared exactly, including the trailing space
    // in one of them.
    const struct {
        uint8_t Bus;
        uint32_t Autoc;
        uint32_t Autoc2;
        const char *Mode;
    } cases[] = {
        {kJ21Bus, 0x2000 | 0x100, 0, "CX4 10gb No AN"},
        {kJ21Bus, 0x2000, 0, "XAUI 10gb No AN"},
        {kJ21Bus, 0x4000, 0, "BX 1gb with Clause 37 AN"},
        {kJ21Bus, 0x0200, 0, "KX 1gb"},
        {kJ21Bus, 0xC000 | 0x0200 | 0x080, 0, "KX/KX4 1g/10g with Clause 37 1gb AN "},
        {kJ21Bus, 0xC000 | 0x0200, 0, "Unknown"},
        {kJ23Bus, 0x2000 | 0x080, 0, "KX4 10gb No AN"},
        {kJ23Bus, 0x4000 | 0x0200, 0, "KX/BX 1gb with Clause 37 AN"},
        {kJ23Bus, 0x0000, 0, "SFI 1gb"},
        {kJ23Bus, 0xA000 | 0x0200, 0, "SGMII KX 100mb/1gb"},
        {kJ23Bus, 0x6000, 0x20000, "SFI 10gb Serial No Backplane AN"},
        {kJ23Bus, 0x6000, 0x10000, "XFI 10gb Serial No Backplane AN"},
        {kJ23Bus, 0x6000, 0, "KR 10gb Serial No Backplane AN"},
        {kJ23Bus, 0x6000, 0x30000, "Unknown"},
        {kJ23Bus, 0xE000 | 0x0200 | 0x080, 0, "KR/KX4/KX/SGMII 100mb/1gb/10gb"},
        {kJ23Bus, 0xE000 | 0x0200 | 0x080, 0x10000, "Unknown"},
    };
    for (const auto &c : cases) {
        // The trace prints decimal numbers: the first row shows as "49 8448/0", which is bus 0x31
        // and word 0x2100.
        SCOPED_TRACE(std::to_string(c.Bus) + " " + std::to_string(c.Autoc) + "/" + std::to_string(c.Autoc2));
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_REG_AUTOC, c.Autoc));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_REG_AUTOC2, c.Autoc2));
        const uint32_t code = _KepTeskGetLinkMode(adapter.Handle);
        EXPECT_STREQ(c.Mode, _KepTeskLinkModeText(code));
        // Rows expected to be unknown end with the text check above.
        if (code != KEP_LINK_MODE_UNKNOWN) {
            EXPECT_EQ(code, KepGetLinkMode(adapter.Handle));
            EXPECT_STREQ(c.Mode, KepGetLinkModeName(static_cast<int32_t>(code)));
        }
    }
}

} // namespace

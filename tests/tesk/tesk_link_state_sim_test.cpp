// The link state and link reset of every 10-gigabit generation on
// simulated adapters with the link up and down: the older generations
// through the MAC's link register, J63 through its firmware (and through
// the register when opened without init flags).
#include <gtest/gtest.h>

#include <string>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

namespace {

#define TESK_GENERATION(name, bus, device)                                                                            \
    "\n[adapter " name "up]\nfamily = 10g\nlocation = 0000:" bus "0:00.0\ndevice = " device "\ndriver = teskn\n"      \
    "\n[adapter " name "down]\nfamily = 10g\nlocation = 0000:" bus "1:00.0\ndevice = " device "\ndriver = teskn\n"    \
    "link = Down\n"

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n" TESK_GENERATION("j21", "2", "0x10C6") TESK_GENERATION("j23", "3", "0x10FB")
                             TESK_GENERATION("j46", "4", "0x1528") TESK_GENERATION("j47", "5", "0x1563")
                                 TESK_GENERATION("j47x", "6", "0x15AB") TESK_GENERATION("j47a", "7", "0x15C4")
                                     TESK_GENERATION("j63", "8", "0x57AE");

uint32_t Field(const KEP_LINK_STATE &State, uint32_t Offset) { return KepGetLe32(State.Bytes + Offset); }

class TeskLinkStateTest : public TeskOnSimHost {
protected:
    TeskLinkStateTest() : TeskOnSimHost(kHost) {}
};

struct Generation {
    const char *Name;
    uint8_t BusUp; // the link-down twin sits on the next bus
    uint64_t MacType;
};
const Generation kGenerations[] = {
    {"J21", 0x20, KEP_MAC_TYPE_10G_J21},         {"J23", 0x30, KEP_MAC_TYPE_10G_J23},
    {"J46", 0x40, KEP_MAC_TYPE_10G_J46},         {"J47", 0x50, KEP_MAC_TYPE_10G_J47},
    {"J47EM_x", 0x60, KEP_MAC_TYPE_10G_J47EM_X}, {"J47EM_a", 0x70, KEP_MAC_TYPE_10G_J47EM_A},
    {"J63", 0x80, KEP_MAC_TYPE_10G_J63},
};

TEST_F(TeskLinkStateTest, LinkStateAndResetOfEveryGeneration)
{
    for (const Generation &g : kGenerations) {
        for (const bool up : {true, false}) {
            SCOPED_TRACE(std::string(g.Name) + (up ? " link up" : " link down"));
            TeskOpenedAdapter adapter(static_cast<uint8_t>(up ? g.BusUp : g.BusUp + 1));
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            ASSERT_EQ(g.MacType, _KepTeskGetAdapter(adapter.Handle)->MacType);
            KEP_LINK_STATE state = {};
            ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(adapter.Handle, &state));
            EXPECT_EQ(KEP_LINK_STATE_SIZE, Field(state, KEP_LINK_STATE_OFFSET_SIZE));
            EXPECT_EQ(up ? 1u : 0u, Field(state, KEP_LINK_STATE_OFFSET_LINK_UP));
            EXPECT_EQ(up ? 0x80u : 0u, Field(state, KEP_LINK_STATE_OFFSET_SPEED));
            // The reset applies the adapter's settings and answers the
            // state again.
            KEP_LINK_STATE after = {};
            EXPECT_EQ(KEP_SUCCESS, KepResetLink(adapter.Handle, nullptr, &after));
            EXPECT_EQ(up ? 1u : 0u, Field(after, KEP_LINK_STATE_OFFSET_LINK_UP));
            EXPECT_EQ(up ? 0x80u : 0u, Field(after, KEP_LINK_STATE_OFFSET_SPEED));
        }
    }
}

TEST_F(TeskLinkStateTest, J63OpenedWithoutInitFlagsReadsTheLinkRegister)
{
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "link up" : "link down");
        TeskOpenedAdapter adapter(up ? 0x80 : 0x81, 0);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        KEP_LINK_STATE state = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(adapter.Handle, &state));
        EXPECT_EQ(up ? 1u : 0u, Field(state, KEP_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(up ? 0x80u : 0u, Field(state, KEP_LINK_STATE_OFFSET_SPEED));
        EXPECT_EQ(up ? 1u : 0u, Field(state, KEP_LINK_STATE_OFFSET_LINK_INDICATOR));
    }
}

TEST_F(TeskLinkStateTest, FixedLinkModesOfTheOlderGenerations)
{
    struct Case {
        uint8_t Bus;
        const char *Name;
        uint32_t Count;
        uint32_t First[3];
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {0x20, "J21", 8, {6, 7, 8}, KEP_SUCCESS},
        {0x30, "J23", 15, {6, 7, 22}, KEP_SUCCESS},
        {0x40, "J46", 0, {0, 0, 0}, KEP_STATUS_FEATURE_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint32_t codes[KEP_LINK_MODE_REGISTRY_SIZE] = {};
        uint32_t count = c.Count;
        EXPECT_EQ(c.Status, KepGetSupportedLinkModes(adapter.Handle, codes, &count));
        EXPECT_EQ(c.Count, count);
        for (uint32_t i = 0; i < 3 && c.Count != 0; i++) {
            EXPECT_EQ(c.First[i], codes[i]);
        }
        if (c.Count == 8) {
            EXPECT_EQ(13u, codes[7]);
            EXPECT_STREQ("KX/KX4 1g/10g with Clause 37 1gb AN ", KepGetLinkModeName(9));
        }
        if (c.Count == 15) {
            EXPECT_EQ(12u, codes[14]);
        }
    }
}

} // namespace

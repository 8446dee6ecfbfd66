// The simulated 100-gigabit port's link speed through its tools queue: the
// PHY capabilities list the port's PHY types, a PHY configuration names the
// types the link may use, and the link information then shows the link up
// at the highest speed both allow (on its highest PHY type of that speed),
// or down with the module still there; the link_speed_stuck switch keeps
// the speed the port came up at. The module's identifier byte is the
// description's.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "kepbytes.h"
#include "sim_control.h"
#include "sim_fw100_linkspeed.h"
#include "sim_fw100_roads.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

// Apart from the speed lookup test, which calls its function directly, the tests build a
// one-adapter host from description text, open a Fw100Ring on the tools queue and check the code
// and data of each answer. The table test asks for the capabilities, sends a PHY configuration if
// the row has one, and reads the link information last, because that answer has to reflect the
// configuration. The hosts run on the virtual clock, so the tests switch it off again at their
// end.
constexpr uint16_t kGetPhyCaps = 0x0600;
constexpr uint16_t kSetPhyConfig = 0x0601;
constexpr uint16_t kGetLinkInfo = 0x0607;
constexpr uint16_t kSffEeprom = 0x06EE;
constexpr uint8_t kMediaOnly = 0x40;
// Differs from kMediaOnly only in bit 0, which is set while the link is up.
constexpr uint8_t kUpWithMedia = 0x41;

// PHY types (low word).
constexpr uint64_t k10GSr = 1ull << 14;
constexpr uint64_t k25GSr = 1ull << 23;
constexpr uint64_t k25GCr = 1ull << 20;
constexpr uint64_t k100GSr4 = 1ull << 52;
// Masks of whole speed groups: 0x7F000 is bits 12 to 18 and 0x3FF80000 is bits 19 to 29. k10GSr
// (bit 14) falls in the first, k25GCr and k25GSr (bits 20 and 23) in the second.
constexpr uint64_t kEvery10G = 0x7F000ull;
constexpr uint64_t kEvery25G = 0x3FF80000ull;
constexpr uint64_t k1000BaseT = 1ull << 2;

// Keys continues the adapter section, so it has to stand before [faults], and each key needs its
// own newline at the end.
std::string Host(const std::string &Keys, const std::string &Faults)
{
    return "[host]\nvirtual_clock = yes\n[adapter port0]\nlocation = 0000:5e:00.1\ndevice = 0x1592\n"
           "driver = sivon\nfamily = 100g\n" +
           Keys + (Faults.empty() ? std::string() : "[faults]\n" + Faults);
}

struct LinkCase {
    const char *Name;
    const char *Keys;
    const char *Faults;
    bool Configure;       // a PHY configuration is sent first
    uint64_t Allowed;     // its PHY types
    uint8_t LinkInfo;     // byte 2 of the link information afterwards
    uint16_t Speed;       // bytes 10-11
    uint64_t PhyType;     // bytes 16-23
};

// 0x804000 is bits 14 and 23, 0x904000 adds bit 20, and 0x10000000904000 adds bit 52. In the
// fourth row 0x904000 & kEvery25G leaves bits 20 and 23, and the higher one, k25GSr, is expected.
// In the fifth row nothing is left, so speed and type are 0. The stuck port stays at 25G: a
// configuration of 10G types alone takes its link down, one that also has the 25G types keeps it
// up.
const LinkCase kCases[] = {
    {"described port, nothing configured", "", "", false, 0, kUpWithMedia, SIM_FW100_LINK_SPEED_10G, k10GSr},
    {"fastest of the port", "phy_types = 0x10000000904000\n", "", false, 0, kUpWithMedia,
     SIM_FW100_LINK_SPEED_100G, k100GSr4},
    {"10G asked of a 25G port", "phy_types = 0x804000\n", "", true, kEvery10G, kUpWithMedia,
     SIM_FW100_LINK_SPEED_10G, k10GSr},
    {"25G asked: its highest type", "phy_types = 0x904000\n", "", true, kEvery25G, kUpWithMedia,
     SIM_FW100_LINK_SPEED_25G, k25GSr},
    {"a speed the port lacks", "phy_types = 0x804000\n", "", true, k1000BaseT, kMediaOnly, 0, 0},
    {"stuck at 25G, 10G asked", "phy_types = 0x804000\n", "port0.link_speed_stuck = yes\n", true, kEvery10G,
     kMediaOnly, 0, 0},
    {"stuck at 25G, 25G asked", "phy_types = 0x804000\n", "port0.link_speed_stuck = yes\n", true,
     kEvery25G | kEvery10G, kUpWithMedia, SIM_FW100_LINK_SPEED_25G, k25GSr},
};

class SimFw100LinkSpeed : public ::testing::TestWithParam<LinkCase> {
protected:
    // gtest calls this even after a fatal assertion in the test body, so a failing row does not
    // leave the virtual clock on for the next.
    void TearDown() override { SimClockUseVirtual(false); }
};

TEST_P(SimFw100LinkSpeed, TheLinkRunsTheFastestSpeedThePortAndItsConfigurationAllow)
{
    const LinkCase &row = GetParam();
    TempSimHost host(Host(row.Keys, row.Faults));
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    Fw100Ring ring(device, kSimFw100ToolsQueue);
    ASSERT_TRUE(ring.SetUpOk());
    uint8_t d[32];
    Fw100Descriptor(d, kGetPhyCaps);
    // 560 bytes is over the 512 above which Send adds SIM_FW_FLAG_LB.
    const Fw100Answer caps = ring.Send(d, std::vector<uint8_t>(560, 0));
    ASSERT_EQ(0u, Fw100Code(caps));
    EXPECT_EQ(SimFw100PortPhyTypes(*device->adapter), KepGetLe64(caps.data.data()));
    if (row.Configure) {
        // Only the first 8 of the 24 bytes, the allowed types, are filled in; Send gets true
        // because this data goes to the firmware.
        std::vector<uint8_t> config(24, 0);
        KepPutLe64(config.data(), row.Allowed);
        Fw100Descriptor(d, kSetPhyConfig);
        ASSERT_EQ(0u, Fw100Code(ring.Send(d, config, true)));
    }
    Fw100Descriptor(d, kGetLinkInfo);
    const Fw100Answer link = ring.Send(d, std::vector<uint8_t>(32, 0));
    ASSERT_EQ(0u, Fw100Code(link));
    EXPECT_EQ(row.LinkInfo, link.data[2]);
    EXPECT_EQ(row.Speed, KepGetLe16(link.data.data() + 10));
    EXPECT_EQ(row.PhyType, KepGetLe64(link.data.data() + 16));
    // The 8 bytes after the PHY type stay zero, as every type in the table lies in the low word.
    EXPECT_EQ(0u, KepGetLe64(link.data.data() + 24));
}

INSTANTIATE_TEST_SUITE_P(Cases, SimFw100LinkSpeed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LinkCase> &Info) {
                             // gtest takes only letters, digits and underscores in a case name,
                             // and no duplicates, while the row names have spaces and punctuation.
                             return CaseNameOf(Info.param.Name);
                         });

// The lookup takes exactly one type, split into a low and a high word. Two bits at once, or none,
// give speed 0.
TEST(SimFw100LinkSpeedOf, EachPhyTypeHasTheSpeedOfItsGroupAndTwoTypesHaveNone)
{
    EXPECT_EQ(SIM_FW100_LINK_SPEED_10G, SimFw100SpeedOfPhyType(k10GSr, 0));
    EXPECT_EQ(SIM_FW100_LINK_SPEED_25G, SimFw100SpeedOfPhyType(k25GCr, 0));
    EXPECT_EQ(SIM_FW100_LINK_SPEED_100G, SimFw100SpeedOfPhyType(0, 1));
    EXPECT_EQ(SIM_FW100_LINK_SPEED_200G, SimFw100SpeedOfPhyType(0, 1u << 5));
    EXPECT_EQ(0u, SimFw100SpeedOfPhyType(k10GSr | k25GSr, 0));
    EXPECT_EQ(0u, SimFw100SpeedOfPhyType(0, 0));
}

TEST(SimFw100PhyConfig, AShortRecordIsRefusedAndChangesNothing)
{
    TempSimHost host(Host("phy_types = 0x804000\n", ""));
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    Fw100Ring ring(device, kSimFw100ToolsQueue);
    uint8_t d[32];
    Fw100Descriptor(d, kSetPhyConfig);
    // 8 bytes instead of the 24 sent by the table test. They hold an empty type mask, so the 25G
    // read below, the faster of bits 14 and 23, shows that the mask was not taken over.
    EXPECT_EQ(SIM_FW_RC_EINVAL, Fw100Code(ring.Send(d, std::vector<uint8_t>(8, 0), true)));
    Fw100Descriptor(d, kGetLinkInfo);
    const Fw100Answer link = ring.Send(d, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(SIM_FW100_LINK_SPEED_25G, KepGetLe16(link.data.data() + 10));
    SimClockUseVirtual(false);
}

// Byte 0 of the module's EEPROM (bus address 0xA0): the description's
// identifier, else an SFP's (0x03).
TEST(SimFw100ModuleIdentifier, ByteZeroIsTheDescribedIdentifier)
{
    for (const auto &[keys, identifier] : {std::pair<const char *, uint8_t>{"", 0x03},
                                           std::pair<const char *, uint8_t>{"module_identifier = 0x11\n", 0x11}}) {
        SCOPED_TRACE(identifier);
        TempSimHost host(Host(keys, ""));
        ASSERT_TRUE(host.Ok()) << host.Error();
        // Each round needs a new ring, since the ring belongs to the device of that round's host.
        Fw100Ring ring(SimDeviceOf(SimHostCurrent().adapters.at(0)), kSimFw100ToolsQueue);
        uint8_t d[32];
        Fw100Descriptor(d, kSffEeprom);
        // The command wants the 7-bit bus address: 0xA0 >> 1 is 0x50.
        KepPutLe16(d + 18, 0xA0 >> 1);
        // The 0xEE fill equals neither expected identifier, so a byte the firmware left alone
        // fails the check.
        const Fw100Answer module = ring.Send(d, std::vector<uint8_t>(1, 0xEE));
        ASSERT_EQ(0u, Fw100Code(module));
        EXPECT_EQ(identifier, module.data[0]);
    }
    SimClockUseVirtual(false);
}

} // namespace

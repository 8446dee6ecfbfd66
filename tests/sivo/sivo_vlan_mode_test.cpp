// The VLAN mode of a 100-gigabit port after a package download on the
// simulated firmware: the package's support read from its VLAN-mode
// section, the firmware's support, the single-VLAN set-up the device sees,
// and the mode read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "sim_fw_common.h"
#include "sivo_ddp_package.h"
#include "sivo_pipe_device.h"
#include "sivo_vlan.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 70, 0};
constexpr uint16_t kSetPortParams = 0x0203;
constexpr uint16_t kSetVlanMode = 0x020C;
constexpr uint16_t kGetVlanMode = 0x020D;
constexpr uint16_t kUpload = 0x0C41;
// The shared code's debug lines reach the library's log under this mask.
constexpr uint32_t kSharedCodeLog = 0x40u;

// A package with the VLAN-mode section's bit Bit set (none: no section).
std::vector<uint8_t> VlanPackage(int Bit)
{
    std::vector<Section> sections = {Metadata(kVersion, "vlan")};
    if (Bit >= 0) {
        sections.push_back(VlanModeSection(static_cast<uint32_t>(Bit)));
    }
    return Package({ConfigSegment(16, kFormat, {Buffer(sections)})});
}

TEST(SivoVlanMode, SetAfterDownloadAndReadBack)
{
    struct Case {
        const char *Name;
        int Bit;              // the package's bit, -1 for no section
        bool FirmwareDvm;     // the firmware runs double VLAN mode
        const char *GetFault; // fw_busy on get VLAN mode
        bool SetUp;           // port parameters and set VLAN mode sent
        uint8_t Mode;         // double_vlan_mode after the load
        const char *Finding;
    };
    const Case cases[] = {
        {"no VLAN-mode section", -1, true, nullptr, false, 1, "DDP doesn't support DVM"},
        {"bit 182 only", 182, true, nullptr, false, 1, "DDP doesn't support DVM"},
        {"package and firmware support", 183, true, nullptr, true, 0, nullptr},
        {"firmware in single VLAN mode", 183, false, nullptr, true, 0, nullptr},
        {"firmware without the query", 183, true, "always", false, 0, "FW doesn't support DVM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoPipeDevice device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        if (c.GetFault != nullptr) {
            ASSERT_TRUE(device.Device().SetFault("fw_fault_opcode", "0x020D"));
            ASSERT_TRUE(device.Device().SetFault("fw_busy", c.GetFault));
        }
        device.Firmware()->vlan.doubleVlan = c.FirmwareDvm;
        device.Hw()->double_vlan_mode = 1;
        DebugCapture capture(kSharedCodeLog);
        ASSERT_EQ(KEP_SUCCESS, device.Load(VlanPackage(c.Bit)));
        EXPECT_EQ(1u, device.Device().Commands(kUpload)) << "the VLAN-mode section is read once";
        const SimFw100Vlan &vlan = device.Firmware()->vlan;
        EXPECT_EQ(c.SetUp ? 1u : 0u, vlan.portParams);
        EXPECT_EQ(c.SetUp ? 1u : 0u, vlan.sets);
        EXPECT_EQ(c.Mode, device.Hw()->double_vlan_mode);
        EXPECT_EQ(c.Mode != 0, sivo_is_double_vlan_mode(device.Hw()));
        if (c.Finding != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(c.Finding));
        }
        if (!c.SetUp) {
            continue;
        }
        // Port parameters first, all flags false, then the single-VLAN
        // configuration.
        EXPECT_EQ(0u, vlan.portParamFlags & 0x7u);
        EXPECT_EQ(0u, vlan.portParamBadVsi);
        std::vector<uint8_t> want(100, 0);
        want[1] = 4;
        want[66] = 0x10;
        want[69] = 0x11;
        EXPECT_EQ(want, vlan.lastSet);
        std::vector<uint16_t> order = SimFwCommandOrder(device.Device().Adapter().Device());
        std::vector<uint16_t> vlanOrder;
        for (uint16_t opcode : order) {
            if (opcode == kSetPortParams || opcode == kSetVlanMode || opcode == kGetVlanMode) {
                vlanOrder.push_back(opcode);
            }
        }
        EXPECT_EQ((std::vector<uint16_t>{kGetVlanMode, kSetPortParams, kSetVlanMode, kGetVlanMode}), vlanOrder);
    }
}

TEST(SivoVlanMode, ARefusedSetUpFailsTheLoad)
{
    struct Case {
        const char *Name;
        const char *Opcode;
    };
    const Case cases[] = {
        {"port parameters refused", "0x0203"},
        {"set VLAN mode refused", "0x020C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoPipeDevice device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        ASSERT_TRUE(device.Device().SetFault("fw_fault_opcode", c.Opcode));
        ASSERT_TRUE(device.Device().SetFault("fw_busy", "always"));
        DebugCapture capture(kSharedCodeLog);
        EXPECT_NE(KEP_SUCCESS, device.Load(VlanPackage(183)));
        EXPECT_NE(std::string::npos, capture.Text().find("Failed to set VLAN mode: err"));
        EXPECT_EQ(nullptr, device.Hw()->pkg_image) << "a failed load keeps no copy";
    }
}

} // namespace

// The J63 NVM road of the module on a simulated J63 adapter opened through
// the public entry point: the interface-version check at initialization
// (a refusal, and the init flag that turns it into a warning), and the
// reads the inventory makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_flash.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;
constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
// The init flag that turns an interface-version refusal into a warning.
constexpr uint32_t kMismatchWarns = TESK_INIT_FW_API_MISMATCH_WARNS;

class TeskJ63ModuleSimTest : public TeskOnSimHost {
protected:
    TeskJ63ModuleSimTest() : TeskOnSimHost(kTeskJ63SimHost) {}
};

bool Has(const std::string &Text, const char *Part) { return Text.find(Part) != std::string::npos; }

TEST_F(TeskJ63ModuleSimTest, InterfaceVersionCheckedWhenTheAdapterOpens)
{
    struct Case {
        const char *Version;
        bool Warns; // open with the flag that turns a refusal into a warning
        KEP_STATUS Status;
        const char *Line;
    };
    const Case cases[] = {
        {"off", false, KEP_SUCCESS, "Detected ACI API version: 1.7, SW supported version: 1.7.\n"},
        {"1.4", false, KEP_SUCCESS, "Please update the NVM image.\n"},
        {"1.10", false, KEP_SUCCESS, "Please install the most recent version of the network software.\n"},
        {"2.0", false, KEP_STATUS_ADMINQ_API_NOT_SUPPORTED,
         "ERROR: Adapter initialization failed due to FW API version mismatch.\n"},
        {"2.0", true, KEP_SUCCESS,
         "WARNING: FW API version mismatch ignored, adapter initialization will continue.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Version) + (c.Warns ? " with the warning flag" : ""));
        SetFault("j63.aci_api_version", c.Version);
        DebugCapture capture(kAllDebug);
        const uint32_t flags = c.Warns ? (kTeskNvmInitFlags | kMismatchWarns) : (kTeskNvmInitFlags & ~kMismatchWarns);
        TeskOpenedAdapter adapter(kBus, flags);
        EXPECT_EQ(c.Status, adapter.Status);
        const std::string text = capture.Text();
        EXPECT_TRUE(Has(text, c.Line)) << text;
        if (c.Status == KEP_SUCCESS && std::strcmp(c.Version, "2.0") == 0) {
            EXPECT_TRUE(Has(text, "The application for the device stopped because the NVM image is newer"));
        }
    }
}

TEST_F(TeskJ63ModuleSimTest, TheInventoryReadsAnswer)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    uint16_t word = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, 0, &word));
    EXPECT_EQ(0x40u, word & 0xC0u);
    char text[64] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetNvmVersionString(adapter.Handle, text));
    EXPECT_STREQ("1.30 MAP1.10", text);
    uint32_t etrack = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadETrackId(adapter.Handle, &etrack));
    EXPECT_EQ(0x80004C1Du, etrack);
    // The netlist module read whole: its identification block gives the
    // version text (the device's own read needs the flash size, which the
    // J63 learns by probing the flash).
    uint32_t netlistSize = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleSize(adapter.Handle, TESK_J63_MODULE_NETLIST, &netlistSize));
    ASSERT_NE(0u, netlistSize);
    std::vector<uint8_t> netlist(netlistSize, 0);
    ASSERT_EQ(KEP_SUCCESS,
              KepReadFlashModule(adapter.Handle, TESK_J63_MODULE_NETLIST, 0, netlist.data(), netlistSize));
    EXPECT_EQ(0x1Bu, netlist[0]);
    EXPECT_EQ(0x01u, netlist[1]);
    uint32_t offset = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(adapter.Handle, TESK_J63_MODULE_NVM, &offset));
    EXPECT_EQ(0x20000u, offset);
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(adapter.Handle, TESK_J63_MODULE_SHADOW_RAM, &offset));
    EXPECT_EQ(0u, offset);
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, mac));
    EXPECT_EQ(0x00, mac[0]);
    EXPECT_EQ(0xAA, mac[1]);
    EXPECT_EQ(kBus, mac[2]);
    char pba[32] = {};
    uint32_t size = sizeof(pba);
    ASSERT_EQ(KEP_SUCCESS, KepReadPartNumberString(adapter.Handle, pba, &size));
    EXPECT_STREQ("K47190-001", pba);
    // Every read gave the tools' window and the flash back.
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(adapter.Handle);
    ASSERT_NE(nullptr, interface);
    EXPECT_FALSE(interface->State.J63Flash.FlashOwned);
    EXPECT_EQ(0, interface->State.ToolsAciNesting);
}

} // namespace

// The preparation of a J63 update against a fake firmware: the package
// data and the component table of a unified update with their transfer
// flags and answers, the records it refuses, and the cases where it sends
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepflash.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_module_fake_fw.h"
#include "tesk_j63_update.h"

namespace {

constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
constexpr uint16_t kPackageData = 0x070Au;
constexpr uint16_t kComponentTable = 0x070Bu;
// Capability 0x0080 with bit 3: the firmware takes a unified update.
constexpr uint16_t kNvmManagementCap = 0x0080u;
constexpr uint32_t kUnifiedUpdateBit = 0x8u;

struct Package {
    uint8_t Entries[3][8] = {{0x10}, {0x20}, {0x30}};
    uint8_t Data[16] = {0xAB};
    KEP_PREPARE_PACKAGE Record = {};
    // Present: one flag per entry.
    explicit Package(std::vector<bool> Present)
    {
        for (uint32_t i = 0; i < 3; i++) {
            Record.Components[i] = {Entries[i], sizeof Entries[i], static_cast<uint8_t>(Present[i] ? 1 : 0)};
        }
        Record.PackageData = Data;
        Record.PackageDataLength = sizeof Data;
    }
};

void Unified(TeskJ63FakeFw *Fw, bool Supported)
{
    Fw->DeviceCaps = {TeskJ63CapabilityElement(kNvmManagementCap, Supported ? kUnifiedUpdateBit : 0u)};
    Fw->Hw()->dev_caps.common_cap.nvm_unified_update = Supported ? 1 : 0;
}

TEST(TeskJ63UpdatePrepareTest, TheComponentTableGoesOutWithItsTransferFlags)
{
    struct Case {
        const char *Name;
        std::vector<bool> Present;
        uint32_t Flags;
        std::vector<uint8_t> Entries; // first byte of each entry sent, in order
        std::vector<uint8_t> Transfer;
    };
    const uint32_t unified = TESK_J63_UPDATE_UNIFIED;
    const Case cases[] = {
        {"one entry", {false, false, true}, unified, {0x30}, {5}},
        {"three entries", {true, true, true}, unified, {0x10, 0x20, 0x30}, {1, 2, 4}},
        {"two entries", {true, false, true}, unified, {0x10, 0x30}, {1, 4}},
        {"the option ROM's entry left out", {true, true, true}, unified | TESK_J63_UPDATE_SKIP_OROM, {0x20, 0x30},
         {1, 4}},
        {"only the netlist's entry sent", {true, true, false}, unified | TESK_J63_UPDATE_SKIP_OROM, {0x20}, {5}},
        {"both left out", {true, true, true}, unified | TESK_J63_UPDATE_SKIP_OROM | TESK_J63_UPDATE_SKIP_NETLIST,
         {0x30}, {5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        Unified(&fw, true);
        fw.ComponentResponse = 0x01;
        fw.ComponentResponseCode = 0x07;
        Package package(c.Present);
        ASSERT_EQ(KEP_SUCCESS, _KepJ63PrepareUpdate(fw.Handle(), &package.Record, sizeof package.Record, nullptr, 0,
                                                    0, c.Flags));
        const auto data = fw.CommandsOf(kPackageData);
        ASSERT_EQ(1u, data.size());
        EXPECT_EQ(0u, data[0].Params[3]) << "the package data is kept";
        EXPECT_EQ(sizeof package.Data, data[0].DataLength);
        const auto table = fw.CommandsOf(kComponentTable);
        ASSERT_EQ(c.Transfer.size(), table.size());
        for (size_t i = 0; i < table.size(); i++) {
            EXPECT_EQ(c.Transfer[i], table[i].Params[3]);
            EXPECT_EQ(8u, table[i].DataLength);
        }
        // The answers land in the entry's two response bytes.
        for (uint32_t i = 0; i < 3; i++) {
            const bool sent = std::find(c.Entries.begin(), c.Entries.end(), package.Entries[i][0]) != c.Entries.end();
            EXPECT_EQ(sent ? 0x01 : 0x00, package.Record.Response[i][0]) << "entry " << i;
            EXPECT_EQ(sent ? 0x07 : 0x00, package.Record.Response[i][1]) << "entry " << i;
        }
        // The flash ownership taken for it is given back.
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        EXPECT_EQ(fw.CommandsOf(0x0008).size(), fw.CommandsOf(0x0009).size());
    }
}

TEST(TeskJ63UpdatePrepareTest, RecordsItRefusesAndCasesThatSendNothing)
{
    struct Case {
        const char *Name;
        bool Supported;
        uint32_t Flags;
        bool NullRecord;
        uint32_t Size;
        bool NullPackageData;
        bool NullEntry; // entry 1 present without data
        std::vector<bool> Present;
        KEP_STATUS Status;
        const char *Line;
    };
    const uint32_t unified = TESK_J63_UPDATE_UNIFIED;
    const uint32_t full = KEP_PREPARE_PACKAGE_MIN_SIZE;
    const Case cases[] = {
        {"not asked", true, 0, false, full, false, false, {true, true, true}, KEP_SUCCESS,
         "Flags indicated that uniform flow (pDCR153) should not be called.\n"},
        {"not supported", false, unified, false, full, false, false, {true, true, true}, KEP_SUCCESS,
         "Device caps indicated that uniform flow (pDCR153) should not be called.\n"},
        {"no record", true, unified, true, full, false, false, {true, true, true}, KEP_INVALID_PARAMETER,
         "Buffer is NULL.\n"},
        {"a short record", true, unified, false, full - 1, false, false, {true, true, true}, KEP_INVALID_PARAMETER,
         "Buffer is NULL.\n"},
        {"no package data", true, unified, false, full, true, false, {true, true, true}, KEP_INVALID_PARAMETER,
         "Buffer PackageData is NULL.\n"},
        {"an empty entry", true, unified, false, full, false, true, {true, true, true}, KEP_INVALID_PARAMETER,
         "Buffer is NULL or empty for 0x070B module: 1.\n"},
        {"no entry", true, unified, false, full, false, false, {false, false, false}, KEP_INVALID_PARAMETER,
         "No modules for update, while there should be.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        Unified(&fw, c.Supported);
        Package package(c.Present);
        if (c.NullPackageData) {
            package.Record.PackageData = nullptr;
        }
        if (c.NullEntry) {
            package.Record.Components[1].Data = nullptr;
        }
        DebugCapture capture(kAllDebug);
        EXPECT_EQ(c.Status, _KepJ63PrepareUpdate(fw.Handle(), c.NullRecord ? nullptr : &package.Record, c.Size,
                                                 nullptr, 0, 0, c.Flags));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(c.Line)) << text;
        EXPECT_TRUE(fw.CommandsOf(kPackageData).empty());
        EXPECT_TRUE(fw.CommandsOf(kComponentTable).empty());
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
    }
}

TEST(TeskJ63UpdatePrepareTest, TheImageCheckRefusesAnImageOfTheWrongSizeBeforeAnyCommand)
{
    TeskJ63FakeFw fw;
    std::vector<uint8_t> image(0x1000, 0xFF);
    DebugCapture capture(kAllDebug);
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepJ63PrepareUpdate(fw.Handle(), nullptr, 0, image.data(),
                                                               static_cast<uint32_t>(image.size()), 1, 0));
    EXPECT_NE(std::string::npos, capture.Text().find("Incorrect image size.\n"));
    EXPECT_TRUE(fw.Commands.empty());
    // A blank flash skips every check.
    fw.Interface().State.J63Nvm.BlankFlashDetected = true;
    EXPECT_EQ(KEP_SUCCESS, _KepJ63PrepareUpdate(fw.Handle(), nullptr, 0, image.data(),
                                                static_cast<uint32_t>(image.size()), 1, 0));
    EXPECT_TRUE(fw.Commands.empty());
}

} // namespace

// The netlist update of a two-bank device: a file without its own TLV
// header is written after the active bank's header, checked over the same
// buffer, and compared afterwards with the bank just written.
#include <gtest/gtest.h>

#include <fstream>

#include "two_bank_fixture.h"
#include "vud_dbd_netlist.h"
#include "vud_device_runflags.h"

namespace {

using twobanktest::TwoBankDevice;

constexpr uint32_t kActiveBank = 0x8000;
constexpr uint32_t kOtherBank = 0xA000;

class TwoBankNetlist : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Netlist at 8 sectors of 4 KB, banks of 8 KB, the first one active.
        t_.adapter.PutWord(0x00, 0);
        t_.adapter.PutWord(0x46, 0x8008);
        t_.adapter.PutWord(0x47, 2);
        const uint8_t header[4] = {0x1B, 0x01, 0x03, 0x00};
        std::memcpy(t_.adapter.Flash.data() + kActiveBank, header, sizeof(header));
        std::strcpy(t_.device->Netlist.ImagePath, file_.Path().c_str());
    }
    void WriteFile(const std::vector<uint8_t> &Bytes)
    {
        std::ofstream(file_.Path(), std::ios::binary).write(reinterpret_cast<const char *>(Bytes.data()),
                                                             static_cast<std::streamsize>(Bytes.size()));
    }

    TwoBankDevice t_;
    vudtest::TempFile file_{"", "netlist.bin"};
    // A netlist of 64 bytes: its first word says 15 x 4 + 4.
    static std::vector<uint8_t> Netlist()
    {
        std::vector<uint8_t> bytes = {0x0F, 0x00};
        for (uint8_t i = 0; bytes.size() < 64; i++) {
            bytes.push_back(static_cast<uint8_t>(0x40 + i));
        }
        return bytes;
    }
    const std::vector<uint8_t> netlist_ = Netlist();
};

TEST_F(TwoBankNetlist, FileWithoutHeaderIsWrittenAfterTheActiveBanksHeader)
{
    WriteFile(netlist_);
    std::vector<uint8_t> expected = {0x1B, 0x01, 0x03, 0x00};
    expected.insert(expected.end(), netlist_.begin(), netlist_.end());

    EXPECT_EQ(_VudDoubleBankDeviceValidateNetlistSignature(t_.device), 0u);
    EXPECT_EQ(t_.adapter.ModuleValidated, expected);
    EXPECT_EQ(t_.adapter.ValidateMask, 61u);

    ASSERT_EQ(_VudDoubleBankDeviceUpdateNetlist(t_.device), 0u);
    EXPECT_EQ(t_.adapter.ModuleWritten, expected);
    EXPECT_EQ(t_.adapter.ModuleWriteFlags, 0u);
    EXPECT_EQ(std::vector<uint8_t>(t_.adapter.Flash.begin() + kOtherBank,
                                   t_.adapter.Flash.begin() + kOtherBank + expected.size()),
              expected);
    EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(t_.device->Netlist.Action.Result, 0u);
    EXPECT_EQ(t_.device->Activation.Action, VUD_ACTION_UPDATE_REQUIRED);
}

TEST_F(TwoBankNetlist, UpdateFailures)
{
    struct Case {
        const char *Name;
        uint32_t ModuleSize;
        KEP_STATUS WriteAnswer;
        bool Corrupt, SkipVerify, Pending, Force;
        uint32_t Status, Writes, Flags;
    };
    const Case cases[] = {
        {"image larger than the module", 64, 0, false, false, false, false, 106, 0, 0},
        {"bad image", 0x2000, 0xC86A2010u, false, false, false, false, 23, 1, 0},
        {"other write failure", 0x2000, 0xC86A2052u, false, false, false, false, 6, 1, 0},
        {"written bank differs", 0x2000, 0, true, false, false, false, 115, 1, 0},
        {"-sv skips the comparison", 0x2000, 0, true, true, false, false, 0, 1, 0},
        {"pending update with FORCE UPDATE", 0x2000, 0, false, false, true, true, 0, 1, 0x40000},
    };
    WriteFile(netlist_);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        t_.adapter.NetlistModuleSize = c.ModuleSize;
        t_.adapter.ModuleWriteAnswer = c.WriteAnswer;
        t_.adapter.CorruptModuleWrite = c.Corrupt;
        t_.adapter.ModuleWrites = 0;
        t_.adapter.ModuleWriteFlags = 0;
        VudClearFlag(0xFFFFFFFFu);
        VudSetFlag(c.SkipVerify ? VUD_RUN_SKIP_VERIFY : 0);
        t_.device->NvmUpdatePending = c.Pending;
        t_.device->ForceUpdate = c.Force;
        t_.device->Activation.Action = VUD_ACTION_NONE;
        EXPECT_EQ(_VudDoubleBankDeviceUpdateNetlist(t_.device), c.Status);
        EXPECT_EQ(t_.adapter.ModuleWrites, c.Writes);
        EXPECT_EQ(t_.adapter.ModuleWriteFlags, c.Flags);
        EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_DONE);
        EXPECT_EQ(t_.device->Netlist.Action.Result, c.Status >= 100 ? 6u : c.Status);
        EXPECT_EQ(t_.device->Activation.Action, c.Status == 0 ? VUD_ACTION_UPDATE_REQUIRED : VUD_ACTION_NONE);
    }
    VudClearFlag(0xFFFFFFFFu);
}

TEST_F(TwoBankNetlist, SkipNetlist)
{
    t_.device->Netlist.Skip = 1;
    EXPECT_EQ(_VudDoubleBankDeviceUpdateNetlist(t_.device), 0u);
    EXPECT_EQ(t_.adapter.ModuleWrites, 0u);
    EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_IN_PROGRESS);
}

TEST_F(TwoBankNetlist, SignatureAnswers)
{
    WriteFile(netlist_);
    struct Case {
        KEP_STATUS Answer;
        bool Signed;
        uint32_t Status;
    };
    const Case cases[] = {{0, false, 0},           {0xC86A205Au, false, 25}, {0xC86A205Fu, false, 25},
                          {0xC86A2FFFu, false, 25}, {0x886A2060u, false, 0},  {0x886A2060u, true, 25},
                          {0xC86A2052u, false, 23}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer);
        t_.adapter.ValidateAnswer = c.Answer;
        t_.adapter.NetlistSigned = c.Signed;
        EXPECT_EQ(_VudDoubleBankDeviceValidateNetlistSignature(t_.device), c.Status);
    }
    t_.device->Netlist.ImagePath[0] = '\0';
    EXPECT_EQ(_VudDoubleBankDeviceValidateNetlistSignature(t_.device), VUD_INVALID_PARAMETER);
}

}  // namespace

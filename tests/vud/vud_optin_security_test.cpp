// The extended-security check and the places that ask it first: the
// security inventory before and after an update, the NVM entry check and
// the text report's MinSREV question.
#include <gtest/gtest.h>

#include <cstring>

#include "devicemodel_fixture.h"
#include "vud_config_validate.h"
#include "vud_device_runflags.h"
#include "vud_inventory.h"
#include "vud_inventory_text.h"
#include "vud_optin.h"
#include "vud_test_support.h"

namespace {

// The answer that OptIn gives. It is a global because the operation slots take plain functions,
// which cannot carry a test's state; SetUp puts it back to false.
bool g_optIn = false;

bool OptIn(VUD_DEVICE *, uint64_t *) { return g_optIn; }

// The bit number equals the module number, 1 << 2 = 0x4 and 1 << 7 = 0x80, so the mask over all
// modules must come out as 0x84.
uint64_t MaskOfModule(VUD_DEVICE *, uint32_t Module)
{
    // Modules 2 and 7 carry a security revision.
    return Module == 2 ? 0x4 : Module == 7 ? 0x80 : 0;
}

// Module 7 is in the mask but reports no minimum revision, and reports that as success.
uint32_t ReadMinSrev(VUD_DEVICE *, uint32_t Module, uint8_t *Has, uint32_t *Revision)
{
    *Has = Module == 2 ? 1 : 0;
    *Revision = Module == 2 ? 5 : 0;
    return VUD_SUCCESS;
}

// Fills the three operations that the extended-security check and the inventory use. Single tests
// empty or refill the mask slot to get the failure path.
class ExtendedSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        _VudResetRunFlagsStateForTest();
        g_optIn = false;
        ASSERT_NE(devices_.Add("0000:18:00.0"), nullptr);
        device_ = devices_.Device(0);
        device_->Tdi.VudFuncIsOptInSupported = OptIn;
        device_->Tdi.VudFuncGetMaskForExtendedSecurityModule = MaskOfModule;
        device_->Tdi.VudFuncReadMinSrev = ReadMinSrev;
    }
    void TearDown() override
    {
        // The run flags are global to the test program, so a flag set here would otherwise reach
        // later tests.
        _VudResetRunFlagsStateForTest();
        vudtest::ResetLibraryState();
    }

    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(ExtendedSecurityTest, MaskOfAllModulesWhenOptInIsSupported)
{
    // Bits outside the expected result show that the mask is replaced: merging would give 0xFF00 |
    // 0x84 = 0xFF84.
    uint64_t mask = 0xFF00;
    EXPECT_EQ(102u, _VudCheckExtendedSecuritySupport(device_, &mask));
    EXPECT_EQ(0u, device_->Security.ExtendedSupported);
    g_optIn = true;
    EXPECT_EQ(0u, _VudCheckExtendedSecuritySupport(device_, &mask));
    EXPECT_EQ(0x84u, mask);
    EXPECT_EQ(1u, device_->Security.ExtendedSupported);

    device_->Tdi.VudFuncGetMaskForExtendedSecurityModule = nullptr;
    vudtest::LogCapture log(0xFFFFFFFF);
    EXPECT_EQ(100u, _VudCheckExtendedSecuritySupport(device_, &mask));
    // The logged 0x64 is the returned status 100.
    EXPECT_TRUE(log.Contains("_VudGetMaskForExtendedSecurityModule error [0x64]")) << log.Text();
    EXPECT_EQ(101u, _VudCheckExtendedSecuritySupport(nullptr, &mask));
    EXPECT_EQ(101u, _VudCheckExtendedSecuritySupport(device_, nullptr));
}

TEST_F(ExtendedSecurityTest, SecurityInventoryReadsMinimumRevisionsOnlyWithSupport)
{
    {
        vudtest::LogCapture log(0xFFFFFFFF);
        EXPECT_EQ(0u, _VudInventorySecurity(device_));
        EXPECT_TRUE(log.Contains("Adapter does not support extended security levels. Tool will use current security "
                                 "revision.\n"));
        // Without support the inventory still succeeds; the minimum revisions are merely left
        // unread.
        EXPECT_EQ(0u, device_->Security.HasMinSrev[2]);
        EXPECT_EQ(0u, _VudInventorySecurityPostUpdate(device_));
    }
    g_optIn = true;
    EXPECT_EQ(0u, _VudInventorySecurity(device_));
    EXPECT_EQ(1u, device_->Security.HasMinSrev[2]);
    EXPECT_EQ(5u, device_->Security.MinSrev[2]);
    // Wiped so that the 5 below can only come from the pass after the update.
    device_->Security.MinSrev[2] = 0;
    EXPECT_EQ(0u, _VudInventorySecurityPostUpdate(device_));
    EXPECT_EQ(5u, device_->Security.MinSrev[2]);

    // Opt-in supported but no mask operation: the failure is the answer.
    device_->Tdi.VudFuncGetMaskForExtendedSecurityModule = nullptr;
    EXPECT_EQ(100u, _VudInventorySecurity(device_));
    EXPECT_EQ(100u, _VudInventorySecurityPostUpdate(device_));
}

TEST_F(ExtendedSecurityTest, NvmEntryCheckStopsOnAMissingMaskOperation)
{
    VUD_CONFIG_DEVICE entry;
    std::memset(&entry, 0, sizeof(entry));
    std::snprintf(entry.Name, sizeof(entry.Name), "%s", "X710");
    // A missing file marks how far the check gets: its message appears only if the
    // extended-security step let the check go on.
    std::snprintf(entry.NvmImagePath, sizeof(entry.NvmImagePath), "%s", "/nonexistent/image.bin");
    entry.Mode = VUD_CONFIG_MODE_UPDATE;
    g_optIn = true;
    device_->Tdi.VudFuncGetMaskForExtendedSecurityModule = nullptr;
    {
        vudtest::LogCapture log;
        EXPECT_EQ(100u, _VudValidateNvmConfigDevice(device_, &entry));
        // The stop is silent, with neither a message of its own nor the one about the image file.
        EXPECT_EQ("", log.Text());
    }
    // Other answers of the check do not stop it: the later steps run.
    device_->Tdi.VudFuncGetMaskForExtendedSecurityModule = MaskOfModule;
    // These two rounds make the support check answer 0 and then 102, and both must lead on to the
    // image file.
    for (bool optIn : {true, false}) {
        g_optIn = optIn;
        vudtest::LogCapture log;
        EXPECT_EQ(2u, _VudValidateNvmConfigDevice(device_, &entry));
        EXPECT_EQ("Error:   Can't open NVM image file [/nonexistent/image.bin].\n", log.Text());
    }
}

TEST_F(ExtendedSecurityTest, MinSrevUpdateNeedsSupportAndARequest)
{
    // Support is required in each case; after that either the run option or the entry's own switch
    // is enough. The first row has both requests but no support and stays false.
    struct Case {
        bool OptIn;
        bool Option;
        uint8_t EntrySwitch;
        bool Expected;
    } cases[] = {
        {false, true, 1, false}, {true, false, 0, false}, {true, true, 0, true}, {true, false, 1, true},
    };
    for (const Case &c : cases) {
        // The third row sets the option, and the fourth has to succeed by the entry's switch
        // alone.
        _VudResetRunFlagsStateForTest();
        g_optIn = c.OptIn;
        if (c.Option) {
            VudSetFlag(VUD_RUN_OPTIN_MINSREV);
        }
        device_->RaiseMinSrev = c.EntrySwitch;
        EXPECT_EQ(c.Expected, _VudIsMinSrevUpdateSupported(device_)) << c.OptIn << c.Option << int(c.EntrySwitch);
    }
}

}  // namespace

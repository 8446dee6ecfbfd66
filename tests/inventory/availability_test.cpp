// The update decisions of the inventory: the NVM action over versions, the
// run flags -f and -sv, downgrades and REPLACES, the compare modes and the
// pending bank; module records; the security-revision modules.
#include <gtest/gtest.h>

#include <cstring>

#include "inventory_fixture.h"
#include "vud_device_inventory.h"
#include "vud_device_runflags.h"
#include "vud_inventory.h"

namespace {

// One row of the decision table: the versions, what permits a downgrade, the run flags, and the
// expected action and comment. Among the actions, 2 is the one that counts as an available update
// and 3 is the skip.
struct NvmCase {
    const char *Name;
    uint32_t Mode;      // version-compare mode
    uint32_t Image;     // image ETrackId, or last version word in mode 2
    uint32_t Device;    // running ETrackId / last version word
    uint32_t RunFlags;  // -f 0x1, -sv 0x20
    bool Downgrade;
    bool Replaces;
    // With this set the image is compared with PendingValue in place of the running version. An
    // image 0x80000200 is newer than the running 0x80000100, yet it is skipped as older when the
    // pending bank holds 0x80000300.
    bool Pending;
    uint32_t PendingValue;
    uint32_t Action;
    uint32_t Comment;
};

// The run flags are state of the library, not of a device, so they are cleared on both sides of a
// test to keep one test's flags out of the next.
class NvmActionTest : public ::testing::Test {
protected:
    void SetUp() override { _VudResetRunFlagsStateForTest(); }
    void TearDown() override { _VudResetRunFlagsStateForTest(); }
};

TEST_F(NvmActionTest, DecisionTable)
{
    // The rows also fix which rule wins. With both flags on the same image, -f beats -sv and the
    // update goes ahead. On an older image -f changes nothing; only a permitted downgrade or a
    // REPLACES match lets it through.
    const NvmCase cases[] = {
        {"newer image", 1, 0x80000200, 0x80000100, 0, false, false, false, 0, 2, 0},
        {"same image", 1, 0x80000100, 0x80000100, 0, false, false, false, 0, 1, 0},
        {"same image, -f", 1, 0x80000100, 0x80000100, 0x1, false, false, false, 0, 2, 0},
        {"same image, -sv", 1, 0x80000100, 0x80000100, 0x20, false, false, false, 0, 3, 2},
        {"same image, -f -sv", 1, 0x80000100, 0x80000100, 0x21, false, false, false, 0, 2, 0},
        {"older image", 1, 0x80000050, 0x80000100, 0, false, false, false, 0, 3, 3},
        {"older image, -f", 1, 0x80000050, 0x80000100, 0x1, false, false, false, 0, 3, 3},
        {"older image, downgrade", 1, 0x80000050, 0x80000100, 0, true, false, false, 0, 2, 0},
        {"older image, REPLACES", 1, 0x80000050, 0x80000100, 0, false, true, false, 0, 2, 0},
        {"pending bank holds the image", 1, 0x80000200, 0x80000100, 0, false, false, true, 0x80000200, 1, 0},
        {"pending bank older", 1, 0x80000200, 0x80000100, 0, false, false, true, 0x80000300, 3, 3},
        {"versions: last word older", 2, 5, 6, 0, false, false, false, 0, 3, 3},
        {"versions: equal", 2, 6, 6, 0, false, false, false, 0, 1, 0},
        {"unknown compare mode", 7, 5, 6, 0, false, false, false, 0, 2, 0},
    };
    for (const NvmCase &c : cases) {
        _VudResetRunFlagsStateForTest();
        VudSetFlag(c.RunFlags);
        LoneDevice lone;
        VUD_DEVICE *d = lone.Record.get();
        // A device without an image path gets action 0 whatever its versions are, so the path must
        // be set before a comparison can be seen.
        std::snprintf(d->Nvm.ImagePath, sizeof(d->Nvm.ImagePath), "image.bin");
        d->VersionCompareMode = c.Mode;
        VUD_NVM_VERSION_BLOCK &v = d->Eeprom.Versions;
        v.ImageETrackId = c.Image;
        v.DeviceETrackId = c.Device;
        v.PendingETrackId = c.PendingValue;
        const uint32_t base[5] = {1, 2, 3, 4, 0};
        std::memcpy(v.ImageNvmVersion, base, sizeof(base));
        std::memcpy(v.DeviceNvmVersion, base, sizeof(base));
        // The first four words are equal on both sides, so this last one decides in mode 2. The
        // ETrackIds above carry the same numbers, which lets one pair of columns serve both modes.
        v.ImageNvmVersion[4] = c.Image;
        v.DeviceNvmVersion[4] = c.Device;
        v.ImageDowngradeAllowed = c.Downgrade ? 1 : 0;
        v.HasReplaces = c.Replaces ? 1 : 0;
        v.ComparePending = c.Pending ? 1 : 0;
        // The answer packs two numbers: the action in the low 32 bits and the comment in the high
        // 32. Action 3 with comment 3 is 0x0000000300000003. The third argument lets the run flags
        // count, the fourth is the skip of same versions.
        uint64_t answer = _VudDetermineNvmAction(d, VUD_NVM_KIND_SHADOW_RAM, true, false);
        EXPECT_EQ(answer & 0xFFFFFFFFu, c.Action) << c.Name;
        EXPECT_EQ(answer >> 32, c.Comment) << c.Name;
        // The availability check ignores the run flags.
        bool available = _VudCheckNvmUpdateAvailability(d);
        uint64_t plain = _VudDetermineNvmAction(d, VUD_NVM_KIND_SHADOW_RAM, false, false);
        // The two differ where a flag forces the update: the same image with -f gives action 2
        // above, but 1 without the flags, so no update is reported as available.
        EXPECT_EQ(available, (plain & 0xFFFFFFFFu) == 2) << c.Name;
    }
}

TEST_F(NvmActionTest, FiveWordVersionsCompareInOrder)
{
    LoneDevice lone;
    VUD_DEVICE *d = lone.Record.get();
    d->VersionCompareMode = VUD_COMPARE_VERSION;
    const uint32_t older[5] = {1, 2, 3, 4, 5}, newerDevice[5] = {1, 2, 3, 4, 6};
    std::memcpy(d->Eeprom.Versions.ImageNvmVersion, older, sizeof(older));
    std::memcpy(d->Eeprom.Versions.DeviceNvmVersion, newerDevice, sizeof(newerDevice));
    EXPECT_TRUE(_VudIsImageOlder(d));
    EXPECT_FALSE(_VudIsNvmVersionEqual(d));
    // The fourth word decides, 5 against 4. The fifth, 0 against 9, would make the image older if
    // the comparison did not stop at the first difference.
    const uint32_t image[5] = {1, 2, 3, 5, 0}, device[5] = {1, 2, 3, 4, 9};
    std::memcpy(d->Eeprom.Versions.ImageNvmVersion, image, sizeof(image));
    std::memcpy(d->Eeprom.Versions.DeviceNvmVersion, device, sizeof(device));
    EXPECT_FALSE(_VudIsImageOlder(d));
}

TEST_F(NvmActionTest, NothingWithoutImageOrWhenRollbackIsBlocked)
{
    LoneDevice lone;
    VUD_DEVICE *d = lone.Record.get();
    // Neither module has an image path yet, so there is nothing to decide and both halves of the
    // answer are 0.
    EXPECT_EQ(_VudDetermineNvmAction(d, VUD_NVM_KIND_SHADOW_RAM, true, false), 0u);
    // Only the EEPROM record gets a path. The kind passed in selects whose image is looked at, so
    // the same device now has an update for this kind.
    std::snprintf(d->Eeprom.ImagePath, sizeof(d->Eeprom.ImagePath), "image.eep");
    d->Eeprom.Versions.ImageETrackId = 2;
    d->Eeprom.Versions.DeviceETrackId = 1;
    EXPECT_EQ(_VudDetermineNvmAction(d, VUD_NVM_KIND_EEPROM, true, false), 2u);
    EXPECT_EQ(_VudDetermineNvmAction(d, 1, true, false), 0u);  // no such kind
    // The block is recorded in the NVM action, yet it also stops the decision for the EEPROM kind,
    // although the image is still the newer one.
    d->Nvm.Action = {VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 0};
    EXPECT_TRUE(_VudIsRollbackBlocked(d));
    EXPECT_EQ(_VudDetermineNvmAction(d, VUD_NVM_KIND_EEPROM, true, false), 0u);
    // Skip-same turns a same version into a skip without -sv.
    d->Nvm.Action = {};
    d->Eeprom.Versions.ImageETrackId = 1;
    EXPECT_EQ(_VudDetermineNvmAction(d, VUD_NVM_KIND_EEPROM, true, true),
              VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE));
}

TEST_F(NvmActionTest, ModuleRecords)
{
    // Module records differ from the NVM decision in their comment: it keeps the result of the
    // comparison even when the action is raised. The same version with -f gives action 2 with
    // comment 2, and a permitted downgrade gives 2 with comment 3, where the NVM table has comment
    // 0.
    struct Case {
        const char *Name;
        uint32_t ImageLast, DeviceLast, RunFlags;
        bool Downgrade, Skip, Image;
        uint64_t Expected;
    } cases[] = {
        {"newer", 2, 1, 0, false, false, true, VUD_ACTION_AND_COMMENT(2, 0)},
        {"same", 1, 1, 0, false, false, true, VUD_ACTION_AND_COMMENT(1, 2)},
        {"same, -f", 1, 1, 0x1, false, false, true, VUD_ACTION_AND_COMMENT(2, 2)},
        {"same, -sv", 1, 1, 0x20, false, false, true, VUD_ACTION_AND_COMMENT(3, 2)},
        {"older", 1, 2, 0, false, false, true, VUD_ACTION_AND_COMMENT(3, 3)},
        {"older, downgrade", 1, 2, 0, true, false, true, VUD_ACTION_AND_COMMENT(2, 3)},
    };
    for (const Case &c : cases) {
        _VudResetRunFlagsStateForTest();
        VudSetFlag(c.RunFlags);
        // A new record for each row starts with zeroed fields, so the version words not set below
        // are equal and the last word alone decides.
        auto module = std::make_unique<VUD_MODULE>();
        std::snprintf(module->ImagePath, sizeof(module->ImagePath), "%s", c.Image ? "phy.bin" : "");
        module->ImageVersion[4] = c.ImageLast;
        module->DeviceVersion[4] = c.DeviceLast;
        module->DowngradeAllowed = c.Downgrade;
        module->Skip = c.Skip;
        EXPECT_EQ(_VudDetermineModuleAction(module.get()), c.Expected) << c.Name;
    }
    // A skipped record ends with action 3, comment 4, whatever its versions,
    // and gives back its previous action.
    auto module = std::make_unique<VUD_MODULE>();
    std::snprintf(module->ImagePath, sizeof(module->ImagePath), "phy.bin");
    module->Skip = 1;
    module->ImageVersion[0] = 9;
    module->Action = {2, 0, 0};
    EXPECT_EQ(_VudDetermineModuleAction(module.get()), VUD_ACTION_AND_COMMENT(2, 0));
    EXPECT_EQ(module->Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(module->Action.ActionComment, VUD_COMMENT_NOT_REQUESTED);
    EXPECT_EQ(_VudDetermineModuleAction(nullptr), 0u);
}

// The decision the 100-gigabit PHY and ID EEPROM inventories take: the
// first differing word decides, and -f and -sv only act on equal versions.
TEST_F(NvmActionTest, PhyNvmVersionDecision)
{
    // Here the two versions are passed as plain word arrays with the downgrade permission, without
    // a device or module record. In "first word decides" 1 against 2 makes the image older,
    // although its last word is 9 against 0.
    struct Case {
        const char *Name;
        uint32_t Image[5];
        uint32_t Device[5];
        uint32_t RunFlags;
        uint8_t Downgrade;
        uint64_t Expected;
    } cases[] = {
        {"newer in the last word", {1, 2, 3, 4, 6}, {1, 2, 3, 4, 5}, 0, 0, VUD_ACTION_AND_COMMENT(2, 0)},
        {"first word decides", {1, 0, 0, 0, 9}, {2, 0, 0, 0, 0}, 0, 0, VUD_ACTION_AND_COMMENT(3, 3)},
        {"unsigned words", {0x80000000u, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 0, 0, VUD_ACTION_AND_COMMENT(2, 0)},
        {"same", {3, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, 0, 0, VUD_ACTION_AND_COMMENT(1, 2)},
        {"same, -f", {3, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, 0x1, 0, VUD_ACTION_AND_COMMENT(2, 2)},
        {"same, -sv", {3, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, 0x20, 0, VUD_ACTION_AND_COMMENT(3, 2)},
        {"newer, -sv", {3, 2, 0, 0, 0}, {3, 1, 0, 0, 0}, 0x20, 0, VUD_ACTION_AND_COMMENT(2, 0)},
        {"older, -f", {3, 0, 0, 0, 0}, {3, 1, 0, 0, 0}, 0x1, 0, VUD_ACTION_AND_COMMENT(3, 3)},
        {"older, downgrade", {3, 0, 0, 0, 0}, {3, 1, 0, 0, 0}, 0, 1, VUD_ACTION_AND_COMMENT(2, 3)},
    };
    // The words must be compared as unsigned: 0x80000000 is newer than 1, while a signed
    // comparison would take it for a negative number and skip the image as older.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        _VudResetRunFlagsStateForTest();
        VudSetFlag(c.RunFlags);
        EXPECT_EQ(_VudDeterminePhyNvmAction(c.Image, c.Device, c.Downgrade), c.Expected);
    }
    _VudResetRunFlagsStateForTest();
    const uint32_t version[5] = {};
    // A missing version on either side gives no action and no comment, instead of being treated as
    // version zero.
    EXPECT_EQ(_VudDeterminePhyNvmAction(nullptr, version, 0), 0u);
    EXPECT_EQ(_VudDeterminePhyNvmAction(version, nullptr, 0), 0u);
}

TEST_F(NvmActionTest, PhyAvailabilityNeedsPendingOrDevlinkSkip)
{
    HandMadeDeviceList list;
    VUD_DEVICE *device = list.Add(1, VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED);
    ASSERT_NE(device, nullptr);
    // Lives on the stack and is only lent to the device, which is why the pointer is taken back at
    // the end of the test.
    VUD_PHY phy{};
    device->DefaultFunction->Phy = &phy;
    bool available = false;
    phy.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    std::snprintf(phy.ImagePath, sizeof(phy.ImagePath), "phy.bin");
    EXPECT_EQ(_VudCheckPhyUpdateAvailability(device, &available), 0u);
    // A required update with an image present is not enough for this check to report one; it takes
    // the pending action or the devlink skip below.
    EXPECT_FALSE(available);
    phy.Action = {VUD_UPDATE_PENDING_LIMITED, 0, 0};
    EXPECT_EQ(_VudCheckPhyUpdateAvailability(device, &available), 0u);
    EXPECT_TRUE(available);
    // Cleared so that the next true must come from the next call and is not left over from the one
    // before.
    available = false;
    // The image path is emptied to show that the devlink skip counts as available without an
    // image.
    phy.ImagePath[0] = '\0';
    phy.Action = {VUD_ACTION_SKIP, VUD_COMMENT_PHY_NVM_DEVLINK, 0};
    EXPECT_EQ(_VudCheckPhyUpdateAvailability(device, &available), 0u);
    EXPECT_TRUE(available);
    // The PHY was declared after the list and is destroyed before it, so the list must not be left
    // with a pointer to it.
    device->DefaultFunction->Phy = nullptr;
}

TEST(SecurityRevisions, ModulesWithRevisions)
{
    // Tests the modules 0 to 44 one by one, so the refusals are checked as well as the matches: 1,
    // 2, 7, 13 and 16 to 19 have revisions, while neighbours such as 15 and 20 do not.
    for (uint32_t module = 0; module < 45; module++) {
        bool expected = module == 1 || module == 2 || module == 7 || module == 13 || (module >= 16 && module <= 19);
        EXPECT_EQ(_VudIsSecRevModule(module), expected) << module;
    }
}

TEST(UpdateAvailability, CopyOnlyChangesTheAvailableByte)
{
    HandMadeDeviceList list;
    VUD_DEVICE *device = list.Add(1, VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | VUD_FLAG_MATCHED);
    ASSERT_NE(device, nullptr);
    // The two actions serve as markers. The check decides anew on a copy of the list, so if its
    // results leaked back, the skip with comment 18 or the required update would be changed
    // afterwards.
    device->Nvm.Action = {VUD_ACTION_SKIP, 18, 0};
    device->Orom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    VUD_LIST configs;
    VudListInitialize(&configs);
    // A missing device list is refused before the device made above is involved, so it does not
    // disturb the checks that follow.
    EXPECT_EQ(VudCheckUpdateAvailability(nullptr, &configs), VUD_INVALID_PARAMETER);
    // Without configuration entries the copy's functions are deselected and
    // nothing is available; the caller's actions stay as they were.
    device->UpdateAvailable = 1;
    EXPECT_EQ(VudCheckUpdateAvailability(list.List(), &configs), 0u);
    EXPECT_EQ(device->UpdateAvailable, 1u);
    EXPECT_EQ(device->Orom.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_EQ(device->Nvm.Action.ActionComment, 18u);
}

}  // namespace

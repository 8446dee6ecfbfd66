// The J63 update road of the module on a simulated J63 adapter, through the
// public entry points: a whole image goes to the inactive banks and comes
// into use with the EMP reset, the reset level follows the firmware's
// answers, and every write-road fault leaves the running banks as they
// were. Waits run on the virtual clock. The writes go to the family's
// routines themselves: the public entry points first read the flash part,
// which the J63's flash discovery answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "sim_control.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_update.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;
constexpr uint32_t kAllDebug = 0xFFFFFFFFu;

// The simulated flash: the first bank of each module runs, the second
// takes the update.
struct Bank {
    uint32_t Module;
    uint32_t Active;
    uint32_t Inactive;
    uint32_t Size;
};
const Bank kBanks[] = {
    {TESK_J63_MODULE_OPTION_ROM, 0xA0000u, 0xC0000u, 0x20000u},
    {TESK_J63_MODULE_NETLIST, 0xE0000u, 0xF0000u, 0x10000u},
    {TESK_J63_MODULE_NVM, 0x20000u, 0x60000u, 0x40000u},
};
const Bank &BankOf(uint32_t Module)
{
    for (const Bank &bank : kBanks) {
        if (bank.Module == Module) {
            return bank;
        }
    }
    return kBanks[0];
}
// The NVM bank carries the Shadow RAM it brings in behind its header.
constexpr uint32_t kBankShadowRam = 1728u;
constexpr uint32_t kNvmVersionWord = 0x18u;
constexpr uint16_t kNewNvmVersion = 0x1042u;
constexpr uint32_t kNoReset = TESK_J63_UPDATE_NO_ACTIVATION_RESET | TESK_J63_UPDATE_EMPR_ALLOWED;
constexpr uint32_t kAllPending = TESK_J63_PENDING_NVM | TESK_J63_PENDING_OROM | TESK_J63_PENDING_NETLIST;

std::vector<uint32_t> g_progress;
void RecordProgress(uint32_t Percent) { g_progress.push_back(Percent); }

bool Has(const std::string &Text, const char *Part) { return Text.find(Part) != std::string::npos; }

size_t Count(const std::string &Text, const std::string &Part)
{
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + Part.size())) {
        count++;
    }
    return count;
}

class TeskJ63UpdateSimTest : public TeskOnSimHost {
protected:
    TeskJ63UpdateSimTest() : TeskOnSimHost(kTeskJ63SimHost) {}

    std::vector<uint8_t> Flash() const
    {
        std::ifstream in(host_->Directory() + "/state/j63/nvm.bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A new image: the device's own with another NVM version in the
    // Shadow RAM its NVM module brings.
    std::vector<uint8_t> NewImage() const
    {
        std::vector<uint8_t> image = Flash();
        const uint32_t at = BankOf(TESK_J63_MODULE_NVM).Active + kBankShadowRam + 2u * kNvmVersionWord;
        image[at] = static_cast<uint8_t>(kNewNvmVersion);
        image[at + 1] = static_cast<uint8_t>(kNewNvmVersion >> 8);
        return image;
    }
    // Everything but the inactive banks: what the adapter runs on.
    static std::vector<uint8_t> Running(std::vector<uint8_t> Flash)
    {
        for (const Bank &bank : kBanks) {
            if (Flash.size() >= bank.Inactive + bank.Size) {
                std::fill(Flash.begin() + bank.Inactive, Flash.begin() + bank.Inactive + bank.Size, 0);
            }
        }
        return Flash;
    }
    static std::vector<uint8_t> Slice(const std::vector<uint8_t> &Bytes, uint32_t At, uint32_t Size)
    {
        return std::vector<uint8_t>(Bytes.begin() + At, Bytes.begin() + At + Size);
    }
    static uint32_t Pending(KEP_ADAPTER_HANDLE Handle)
    {
        uint32_t mask = 0;
        EXPECT_EQ(KEP_SUCCESS, KepIsPendingUpdate(Handle, &mask));
        return mask;
    }
    static uint32_t Level(KEP_ADAPTER_HANDLE Handle)
    {
        uint32_t level = 0xFFu;
        EXPECT_EQ(KEP_SUCCESS, KepGetRequiredResetLevel(Handle, &level));
        return level;
    }
};

TEST_F(TeskJ63UpdateSimTest, AWholeImageGoesToTheInactiveBanksAndComesInWithTheEmpReset)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const std::vector<uint8_t> before = Flash();
    ASSERT_GE(before.size(), 0x100000u);
    std::vector<uint8_t> image = NewImage();
    const std::vector<uint8_t> given = image;
    const uint32_t resets = KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER);
    EXPECT_EQ(0u, Pending(adapter.Handle));

    g_progress.clear();
    DebugCapture capture(kAllDebug);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63WriteSharedFlashImageEx(adapter.Handle, image.data(), static_cast<uint32_t>(image.size()),
                                                      kNoReset, RecordProgress));
    const std::string log = capture.Text();
    EXPECT_EQ(given, image) << "the caller's image stays as it was";
    EXPECT_EQ((std::vector<uint32_t>{33, 66, 100}), g_progress);
    EXPECT_TRUE(Has(log, "Updating module 0x7 (OROM).\n")) << log;
    EXPECT_TRUE(Has(log, "Updating module 0xD (NETLIST).\n"));
    EXPECT_TRUE(Has(log, "Updating module 0xE (NVM).\n"));
    EXPECT_TRUE(Has(log, "Required reset type from Admin Command 0x0703: EMPR\n"));
    EXPECT_TRUE(Has(log, "Post update reset restriction is not supported\n"));

    // Before the activation: the running banks byte for byte, each module
    // of the image in its inactive bank, and the firmware holding all three.
    const std::vector<uint8_t> written = Flash();
    EXPECT_EQ(Running(before), Running(written));
    for (const Bank &bank : kBanks) {
        SCOPED_TRACE(bank.Module);
        EXPECT_EQ(Slice(image, bank.Active, bank.Size), Slice(written, bank.Inactive, bank.Size));
    }
    EXPECT_EQ(kAllPending, Pending(adapter.Handle));
    EXPECT_EQ(TESK_J63_RESET_LEVEL_EMPR, Level(adapter.Handle));
    uint16_t version = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kNvmVersionWord, &version));
    EXPECT_NE(kNewNvmVersion, version);

    // The EMP reset brings the new NVM in.
    const uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, KepActivateNewFirmware(adapter.Handle));
    EXPECT_GE(SimClockNow() - start, 10000ull * 1000 * 1000) << "the activation settles for 10 s";
    EXPECT_EQ(resets + 1, KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER));
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kNvmVersionWord, &version));
    EXPECT_EQ(kNewNvmVersion, version);
    EXPECT_EQ(0u, Pending(adapter.Handle));

    // The running modules now verify against the image; a netlist that
    // differs names its module.
    uint32_t failed = 0;
    uint32_t mismatch = 0;
    g_progress.clear();
    EXPECT_EQ(KEP_SUCCESS, _KepJ63VerifyNvm(adapter.Handle, image.data(), static_cast<uint32_t>(image.size()), &failed,
                                            &mismatch, RecordProgress));
    EXPECT_EQ((std::vector<uint32_t>{33, 66, 100}), g_progress);
    std::vector<uint8_t> other = image;
    other[BankOf(TESK_J63_MODULE_NETLIST).Active + 0x40] ^= 0xFF;
    EXPECT_NE(KEP_SUCCESS, _KepJ63VerifyNvm(adapter.Handle, other.data(), static_cast<uint32_t>(other.size()), &failed,
                                            &mismatch, nullptr));
    EXPECT_EQ(TESK_J63_MODULE_NETLIST, failed);
    EXPECT_EQ(0x40u, mismatch);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(adapter.Handle);
    ASSERT_NE(nullptr, interface);
    EXPECT_FALSE(interface->State.J63Flash.FlashOwned);
    EXPECT_EQ(0, interface->State.ToolsAciNesting);
}

TEST_F(TeskJ63UpdateSimTest, TheSharedImageWriteRunsTheActivationResetUnlessToldNot)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const uint32_t resets = KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER);
    std::vector<uint8_t> image = NewImage();
    // Option ROM and netlist left out: only the NVM is written and activated.
    const std::vector<uint8_t> before = Flash();
    const uint32_t flags = TESK_J63_UPDATE_SKIP_OROM | TESK_J63_UPDATE_SKIP_NETLIST | TESK_J63_UPDATE_EMPR_ALLOWED;
    ASSERT_EQ(KEP_SUCCESS,
              _KepJ63WriteSharedFlashImageEx(adapter.Handle, image.data(), static_cast<uint32_t>(image.size()), flags, nullptr));
    const std::vector<uint8_t> after = Flash();
    for (const Bank &bank : kBanks) {
        if (bank.Module != TESK_J63_MODULE_NVM) {
            SCOPED_TRACE(bank.Module);
            EXPECT_EQ(Slice(before, bank.Inactive, bank.Size), Slice(after, bank.Inactive, bank.Size));
        }
    }
    EXPECT_EQ(resets + 1, KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER));
    uint16_t version = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kNvmVersionWord, &version));
    EXPECT_EQ(kNewNvmVersion, version);
    EXPECT_EQ(0u, Pending(adapter.Handle));
}

TEST_F(TeskJ63UpdateSimTest, TheResetLevelFollowsTheFirmwareAnswers)
{
    struct Case {
        const char *Name;
        const char *ResetLevel;   // aci_reset_level
        bool EmprAllowed;         // update flag 0x80
        bool Restricted;          // aci_reset_restrict
        bool NoEmpr;              // aci_activate_no_empr
        uint32_t Level;
        const char *Line;
        KEP_STATUS Activation;    // KepActivateNewFirmware afterwards
    };
    const Case cases[] = {
        {"EMPR allowed", "empr", true, false, false, TESK_J63_RESET_LEVEL_EMPR,
         "Required reset type from Admin Command 0x0703: EMPR\n", KEP_SUCCESS},
        {"EMPR not allowed", "empr", false, false, false, TESK_J63_RESET_LEVEL_PERST,
         "Required reset type from Admin Command 0x0703: PERST\n", KEP_SUCCESS},
        {"PERST", "perst", true, false, false, TESK_J63_RESET_LEVEL_PERST,
         "Required reset type from Admin Command 0x0703: PERST\n", KEP_SUCCESS},
        {"POR", "por", true, true, false, TESK_J63_RESET_LEVEL_POR,
         "Required reset type from Admin Command 0x0703 is POR: 0x0707 response ignored, EMPR disabled\n",
         KEP_STATUS_EMPR_NOT_POSSIBLE},
        {"restricted, EMPR offered", "empr", true, true, false, TESK_J63_RESET_LEVEL_EMPR,
         "Based on 0x0707 response EMPR is enabled\n", KEP_SUCCESS},
        {"restricted, EMPR refused", "empr", true, true, true, TESK_J63_RESET_LEVEL_PERST,
         "Based on 0x0707 response EMPR is disabled\n", KEP_STATUS_EMPR_NOT_POSSIBLE},
        {"invalid level", "invalid", true, false, false, TESK_J63_RESET_LEVEL_NONE,
         "Obtained invalid reset level from Admin Command 0x0703\n", KEP_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetFault("j63.aci_reset_level", c.ResetLevel);
        SetFault("j63.aci_reset_restrict", c.Restricted ? "yes" : "off");
        SetFault("j63.aci_activate_no_empr", c.NoEmpr ? "yes" : "off");
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        std::vector<uint8_t> image = NewImage();
        const Bank &nvm = BankOf(TESK_J63_MODULE_NVM);
        const uint32_t flags = TESK_J63_UPDATE_ACTIVATE_NVM | (c.EmprAllowed ? TESK_J63_UPDATE_EMPR_ALLOWED : 0u);
        DebugCapture capture(kAllDebug);
        // A module other than the NVM leaves the level alone.
        ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateFlashModuleEx(adapter.Handle, TESK_J63_MODULE_NETLIST, 0,
                                                      image.data() + BankOf(TESK_J63_MODULE_NETLIST).Active,
                                                      BankOf(TESK_J63_MODULE_NETLIST).Size, 0));
        EXPECT_EQ(TESK_J63_RESET_LEVEL_NONE, Level(adapter.Handle));
        ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateFlashModuleEx(adapter.Handle, TESK_J63_MODULE_NVM, 0,
                                                      image.data() + nvm.Active, nvm.Size, flags));
        const std::string log = capture.Text();
        EXPECT_TRUE(Has(log, c.Line)) << log;
        EXPECT_EQ(c.Level, Level(adapter.Handle));
        bool restricted = false;
        ASSERT_EQ(KEP_SUCCESS, KepIsResetRestrictionSupported(adapter.Handle, &restricted));
        EXPECT_EQ(c.Restricted, restricted);
        const uint32_t resets = KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER);
        EXPECT_EQ(c.Activation, KepActivateNewFirmware(adapter.Handle));
        EXPECT_EQ(resets + (c.Activation == KEP_SUCCESS ? 1u : 0u),
                  KepReadMacRegister32Value(adapter.Handle, TESK_J63_REG_EMPR_COUNTER));
    }
}

// The update library writes the NVM module without the EMP reset flag and
// asks for the EMP reset at the write-activate: the EMPR level the page
// write's answer named then becomes the required level, so that the EMP
// reset completes the update; a page write that named another reset, or a
// write-activate that does not allow the EMP reset, leaves PERST.
TEST_F(TeskJ63UpdateSimTest, TheWriteActivateAllowingTheEmpResetTakesTheLevelThePageWriteNamed)
{
    struct Case {
        const char *Name;
        const char *ResetLevel; // aci_reset_level
        bool EmprAllowed;       // write-activate flag 0x80
        bool Refused;           // restricted, and the write-activate answers EMPR unavailable
        uint32_t Level;
    };
    const Case cases[] = {
        {"EMPR named, allowed at the activation", "empr", true, false, TESK_J63_RESET_LEVEL_EMPR},
        {"EMPR named, not allowed", "empr", false, false, TESK_J63_RESET_LEVEL_PERST},
        {"PERST named", "perst", true, false, TESK_J63_RESET_LEVEL_PERST},
        {"EMPR named, refused by the firmware", "empr", true, true, TESK_J63_RESET_LEVEL_PERST},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetFault("j63.aci_reset_level", c.ResetLevel);
        SetFault("j63.aci_reset_restrict", c.Refused ? "yes" : "off");
        SetFault("j63.aci_activate_no_empr", c.Refused ? "yes" : "off");
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        std::vector<uint8_t> image = NewImage();
        const Bank &nvm = BankOf(TESK_J63_MODULE_NVM);
        ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateFlashModuleEx(adapter.Handle, TESK_J63_MODULE_NVM, 0,
                                                      image.data() + nvm.Active, nvm.Size, 0));
        EXPECT_EQ(TESK_J63_RESET_LEVEL_PERST, Level(adapter.Handle));
        const uint32_t activation =
            TESK_J63_UPDATE_ACTIVATE_NVM | (c.EmprAllowed ? TESK_J63_UPDATE_EMPR_ALLOWED : 0u);
        ASSERT_EQ(KEP_SUCCESS, KepWriteActivate(adapter.Handle, activation));
        EXPECT_EQ(c.Level, Level(adapter.Handle));
    }
}

TEST_F(TeskJ63UpdateSimTest, WriteRoadFaultsLeaveTheRunningBanks)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<const char *, const char *>> Faults;
        KEP_STATUS Status;
        uint32_t Reacquired; // "Reacquire NVM semaphore" lines
        uint64_t MinimumSeconds; // virtual time the failure takes at least
    };
    const KEP_STATUS firstModuleFailed = KEP_STATUS_MODULE_UPDATE_FAILED_BASE + TESK_J63_MODULE_OPTION_ROM;
    const Case cases[] = {
        {"the erase fails", {{"erase_fail", "1"}}, firstModuleFailed, 0, 0},
        {"a page write fails", {{"write_fail", "3"}}, firstModuleFailed, 0, 0},
        {"the NVM module's erase never completes", {{"no_completion_event", "1"}}, firstModuleFailed, 0, 150},
        {"the firmware stays busy on page writes",
         {{"aci_busy", "always"}, {"aci_fault_opcode", "0x0703"}}, firstModuleFailed, 3, 0},
        {"write-activate is refused", {{"aci_activate_fail", "1"}}, KEP_STATUS_ADMINQ_COMMAND_FAILED, 0, 0},
        {"the power goes during a write", {{"power_cut_write", "5"}}, firstModuleFailed, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char *name : {"erase_fail", "write_fail", "no_completion_event", "aci_busy", "aci_fault_opcode",
                                 "aci_activate_fail", "power_cut_write"}) {
            SetFault(std::string("j63.") + name, "off");
        }
        for (const auto &[name, value] : c.Faults) {
            SetFault(std::string("j63.") + name, value);
        }
        const std::vector<uint8_t> before = Flash();
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            std::vector<uint8_t> image = NewImage();
            DebugCapture capture(kAllDebug);
            const uint64_t start = SimClockNow();
            EXPECT_EQ(c.Status, _KepJ63WriteSharedFlashImageEx(adapter.Handle, image.data(),
                                                           static_cast<uint32_t>(image.size()), kNoReset, nullptr));
            EXPECT_GE(SimClockNow() - start, c.MinimumSeconds * 1000 * 1000 * 1000);
            EXPECT_EQ(c.Reacquired, Count(capture.Text(), "Reacquire NVM semaphore\n"));
        }
        Restart();
        EXPECT_EQ(Running(before), Running(Flash()));
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        EXPECT_EQ(0u, Pending(adapter.Handle)) << "nothing waits for a reset";
        // An EMP reset now brings nothing new in.
        EXPECT_EQ(KEP_SUCCESS, KepActivateNewFirmware(adapter.Handle));
        EXPECT_EQ(Running(before), Running(Flash()));
    }
}

TEST_F(TeskJ63UpdateSimTest, AModuleWriteInPagesAndInsideTheModule)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const Bank &nvm = BankOf(TESK_J63_MODULE_NVM);
    const std::vector<uint8_t> original = Flash();
    // 10,000 bytes: pages of 4096, 4096 and 1808, the last one closing the
    // module (its answer sets the reset level); the rest of the bank erased.
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    DebugCapture capture(kAllDebug);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateFlashModuleEx(adapter.Handle, TESK_J63_MODULE_NVM, 0, data.data(),
                                                  static_cast<uint32_t>(data.size()), TESK_J63_UPDATE_EMPR_ALLOWED));
    const std::string log = capture.Text();
    EXPECT_TRUE(Has(log, "Updating page 2...\n"));
    EXPECT_FALSE(Has(log, "Updating page 3...\n"));
    EXPECT_EQ(1u, Count(log, "Flash module update complete.\n"));
    EXPECT_EQ(TESK_J63_RESET_LEVEL_EMPR, Level(adapter.Handle));
    std::vector<uint8_t> flash = Flash();
    EXPECT_EQ(data, Slice(flash, nvm.Inactive, static_cast<uint32_t>(data.size())));
    EXPECT_EQ(std::vector<uint8_t>(nvm.Size - data.size(), 0xFF),
              Slice(flash, nvm.Inactive + static_cast<uint32_t>(data.size()), nvm.Size - static_cast<uint32_t>(data.size())));

    // Sixteen bytes inside the module: the whole module goes out, the
    // running module with those bytes in their place.
    std::vector<uint8_t> expected = Slice(flash, nvm.Active, nvm.Size);
    const uint8_t patch[16] = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::copy(std::begin(patch), std::end(patch), expected.begin() + 0x100);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateFlashModuleEx(adapter.Handle, TESK_J63_MODULE_NVM, 0x100,
                                                  const_cast<uint8_t *>(patch), sizeof patch, 0));
    flash = Flash();
    EXPECT_EQ(expected, Slice(flash, nvm.Inactive, nvm.Size));
    EXPECT_EQ(Running(original), Running(flash));
}

TEST_F(TeskJ63UpdateSimTest, RefusedModuleUpdatesWriteNothing)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const std::vector<uint8_t> before = Flash();
    std::vector<uint8_t> data(0x100, 0x5A);
    struct Case {
        const char *Name;
        uint32_t Module;
        uint32_t Offset;
        uint32_t Length;
        const char *Line;
    };
    const Case cases[] = {
        {"the Shadow RAM", TESK_J63_MODULE_SHADOW_RAM, 0, 0x100, "Flash module unsupported or module == SHADOW RAM\n"},
        {"an unknown module", 5, 0, 0x100, "Flash module unsupported or module == SHADOW RAM\n"},
        {"no bytes", TESK_J63_MODULE_NVM, 0, 0, "ERROR: Invalid parameters.\n"},
        {"past the module's end", TESK_J63_MODULE_NETLIST, 0x10000u - 0x80u, 0x100,
         "ERROR: Requested Offset + BufferSize overlaps module size 0x10000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(kAllDebug);
        EXPECT_EQ(KEP_STATUS_MODULE_UPDATE_FAILED_BASE + c.Module,
                  _KepJ63UpdateFlashModuleEx(adapter.Handle, c.Module, c.Offset, data.data(), c.Length, 0));
        EXPECT_TRUE(Has(capture.Text(), c.Line)) << capture.Text();
    }
    EXPECT_EQ(before, Flash());
}

TEST_F(TeskJ63UpdateSimTest, APendingUpdateIsRevertedWhenAsked)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> image = NewImage();
    ASSERT_EQ(KEP_SUCCESS, _KepJ63WriteSharedFlashImageEx(adapter.Handle, image.data(),
                                                      static_cast<uint32_t>(image.size()), kNoReset, nullptr));
    ASSERT_EQ(kAllPending, Pending(adapter.Handle));
    // Without the revert flag the preparation leaves the pending update.
    EXPECT_EQ(KEP_SUCCESS, KepPrepareUpdate(adapter.Handle, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(kAllPending, Pending(adapter.Handle));
    DebugCapture capture(kAllDebug);
    EXPECT_EQ(KEP_SUCCESS, KepPrepareUpdate(adapter.Handle, nullptr, 0, nullptr, 0, 0,
                                            TESK_J63_UPDATE_REVERT_PENDING));
    EXPECT_TRUE(Has(capture.Text(), "Revert is required to update a new image\n"));
    EXPECT_EQ(0u, Pending(adapter.Handle));
    // The EMP reset keeps the running image.
    const std::vector<uint8_t> before = Flash();
    ASSERT_EQ(KEP_SUCCESS, KepActivateNewFirmware(adapter.Handle));
    EXPECT_EQ(Running(before), Running(Flash()));
    uint16_t version = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kNvmVersionWord, &version));
    EXPECT_NE(kNewNvmVersion, version);
}

TEST_F(TeskJ63UpdateSimTest, AnEmpResetThatNeverHappensTimesOut)
{
    SetFault("j63.aci_empr_stuck", "yes");
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    DebugCapture capture(kAllDebug);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, KepActivateNewFirmware(adapter.Handle));
    const uint64_t elapsed = SimClockNow() - start;
    // 61 rounds of 500 ms, then the 10 s pause.
    EXPECT_GE(elapsed, 40500ull * 1000 * 1000);
    EXPECT_LT(elapsed, 42000ull * 1000 * 1000);
    EXPECT_TRUE(Has(capture.Text(), "ERROR: EMP reset was not finished\n"));
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(adapter.Handle);
    ASSERT_NE(nullptr, interface);
    EXPECT_FALSE(interface->State.J63Flash.FlashOwned);
}

TEST_F(TeskJ63UpdateSimTest, SanitizeAndTheCapabilityQueries)
{
    SetFault("j63.aci_unified_update", "yes");
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        bool unified = false;
        ASSERT_EQ(KEP_SUCCESS, KepIsNvmUnifiedUpdateSupported(adapter.Handle, &unified));
        EXPECT_TRUE(unified);
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepIsNvmUnifiedUpdateSupported(adapter.Handle, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetRequiredResetLevel(adapter.Handle, nullptr));
        EXPECT_EQ(KEP_SUCCESS, KepSanitizeOperate(adapter.Handle, 0));
    }
    SetFault("j63.aci_fault_opcode", "0x070C");
    SetFault("j63.aci_busy", "always");
    TeskOpenedAdapter busy(kBus);
    ASSERT_EQ(KEP_SUCCESS, busy.Status);
    DebugCapture capture(kAllDebug);
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSanitizeOperate(busy.Handle, 0));
}

} // namespace

// The Shadow RAM test of the two integrated-NVM generations through the
// library's dispatcher: the complement of word 0 is committed to the flash
// of the emulated adapter, the commit moves the active flash sector, the
// flash at that sector holds the word and a reset loads RAL0 from it; the
// word is put back and committed again, so the device ends as it began.
// Each of the emulator's Shadow RAM faults makes the test fail.
#include <gtest/gtest.h>

#include "broxtestids.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ70 = 0x1F30;
constexpr uint16_t kQ71 = 0x1F50;
constexpr uint32_t kFlashControl = 0x12010;
constexpr uint32_t kActiveSector = 0x2000000u;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kReceiveAddressLow0 = 0x5400;
// A 512 KB flash chip behind the Shadow RAM, which the flash reads
// identify, and commits that alternate its two banks.
constexpr char kFlash[] = "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\nsr_commit = alternate\n";
// The same chip committing the Shadow RAM into the bank it came from.
constexpr char kInPlace[] = "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\n";

// What the device holds: word 0 in the Shadow RAM, in the flash at the
// active sector, and the active sector.
struct Held {
    uint16_t Word = 0;
    uint16_t Flash = 0;
    uint32_t Sector = 0;
};

Held HeldBy(BROX_ADAPTER_NODE *Node)
{
    Held held;
    uint32_t control = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Node->AdapterHandle, kFlashControl, &control));
    held.Sector = (control & kActiveSector) != 0 ? 1 : 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(Node->AdapterHandle, 0, &held.Word));
    EXPECT_EQ(KEP_SUCCESS, KepReadFlash16(Node->AdapterHandle, held.Sector * kSectorBytes, &held.Flash));
    return held;
}

class OlviShadowRamTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};

TEST_F(OlviDiagTest, TheShadowRamTestCommitsTheComplementAndPutsWordZeroBack)
{
    for (uint16_t device : {kQ70, kQ71}) {
        SCOPED_TRACE(device);
        TearDown();
        ASSERT_NE(nullptr, Start(device, kFlash));
        ASSERT_NE(nullptr, node_->Functions.FuncTestShadowRam);
        const Held before = HeldBy(node_);
        EXPECT_EQ(before.Word, before.Flash);
        RunExpecting(BROX_TEST_SHADOW_RAM, KEP_SUCCESS,
                     "Entering _BroxQ70TestShadowRam to test Shadow RAM related operations\n");
        // Two commits: the sector moved and came back, and both hold word 0 as it was.
        const Held after = HeldBy(node_);
        EXPECT_EQ(before.Word, after.Word);
        EXPECT_EQ(before.Word, after.Flash);
        EXPECT_EQ(before.Sector, after.Sector);
        uint32_t address = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, kReceiveAddressLow0, &address));
        EXPECT_EQ(before.Word, address & 0xFFFFu);
        // A second run finds the device as the first did.
        RunExpecting(BROX_TEST_SHADOW_RAM, KEP_SUCCESS, nullptr);
        EXPECT_EQ(before.Word, HeldBy(node_).Flash);
    }
}

TEST_F(OlviDiagTest, OnlyTheIntegratedNvmGenerationsHaveTheShadowRamTest)
{
    for (uint16_t device : {uint16_t(0x1F10), uint16_t(0x1EF0)}) {
        SCOPED_TRACE(device);
        TearDown();
        ASSERT_NE(nullptr, Start(device));
        EXPECT_EQ(nullptr, node_->Functions.FuncTestShadowRam);
    }
}

TEST_F(OlviDiagTest, TheShadowRamTestNeedsADetectedFlash)
{
    ASSERT_NE(nullptr, Start(kQ70, "flash_present = no\n"));
    RunExpecting(BROX_TEST_SHADOW_RAM, BROX_STATUS_SHADOW_RAM_TEST_FAILED,
                 "Shadow RAM can't be committed because FLASH device is not detected\n");
}

TEST_P(OlviShadowRamTest, AFaultOfTheCommitOrTheReloadFailsTheTestAndWordZeroIsKept)
{
    const OlviDiagCase &c = GetParam();
    ASSERT_NE(nullptr, StartWithFault(c.DeviceId, c.Keys, c.Faults));
    const Held before = HeldBy(node_);
    RunExpecting(BROX_TEST_SHADOW_RAM, c.Expected, c.Message);
    const Held after = HeldBy(node_);
    EXPECT_EQ(before.Word, after.Word);
    EXPECT_EQ(before.Word, after.Flash);
}

const OlviDiagCase kShadowRamFaults[] = {
    {"Q70CommitStuck", kQ70, "sr_commit_stuck = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "Shadow RAM commit timeout\n", kFlash},
    {"Q71CommitStuck", kQ71, "sr_commit_stuck = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "Shadow RAM commit timeout\n", kFlash},
    {"Q70NoFlip", kQ70, "sr_no_flip = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "Active sector didn't change after Shadow RAM commit and is: 0\n", kFlash},
    {"Q71NoFlip", kQ71, "sr_no_flip = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "Active sector didn't change after Shadow RAM commit and is: 0\n", kFlash},
    {"Q70ReloadOff", kQ70, "sr_reload_off = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "RAL0 register content doesn't match value set in Shadow RAM\n", kFlash},
    {"Q71ReloadOff", kQ71, "sr_reload_off = yes", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "RAL0 register content doesn't match value set in Shadow RAM\n", kFlash},
    // A chip that commits in place never moves its active sector.
    {"Q70InPlace", kQ70, "", BROX_STATUS_SHADOW_RAM_TEST_FAILED,
     "Active sector didn't change after Shadow RAM commit and is: 0\n", kInPlace},
};
INSTANTIATE_TEST_SUITE_P(Faults, OlviShadowRamTest, ::testing::ValuesIn(kShadowRamFaults),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

} // namespace

// The commit of Q70 and Q71 (the flash update that ends the checksum
// update) against a flash update that never ends, Q71's own programming of
// its active bank, bank 0 or bank 1, and the flashless Q70:
// its words and its version come from the records of its integrated NVM.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_mac_type.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_nvm_road_fixture.h"
#include "sim_fw1_invm.h"

namespace {

constexpr uint32_t kWord = 0x30;

void ExpectNothingTaken(const OlviNvmRoadHost &Host)
{
    uint32_t swsm = 0;
    uint32_t sync = 0;
    Host.Semaphores(&swsm, &sync);
    EXPECT_EQ(0u, swsm & kNvmRoadSwsmBits);
    EXPECT_EQ(0u, sync & kNvmRoadSoftwareSyncBits);
}

struct StuckCase {
    const char *Name;
    uint32_t SharedMacType;
    const char *Lines;
    const char *Message;     // what the shared code reports
    uint64_t LeastWaitNs;    // the poll it gave up after
};

// The firmware's flash update (Q70, and Q71 with a valid firmware) is polled
// 20,000 x 5 us for its done bit; Q71 without a valid firmware programs the
// flash itself and waits 1000 x 5 us for the flash controller to be ready.
const StuckCase kStuck[] = {
    {"Q70, the firmware's flash update", fumo_Q70, "", "Flash update time out\n", 20000ull * 5 * 1000},
    {"Q71, the firmware's flash update", fumo_Q71, "", "Flash update time out\n", 20000ull * 5 * 1000},
    {"Q71 without a valid firmware, its own flash programming", fumo_Q71, "fw_valid = no\n",
     "Flash transaction was not done\n", 1000ull * 5 * 1000},
};

TEST(OlviNvmRoad, ACommitThatNeverEndsTimesOutAndNothingLandsInTheFlash)
{
    for (const StuckCase &c : kStuck) {
        SCOPED_TRACE(c.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(c.SharedMacType), c.Lines, "port0.nvm_update_stuck = yes\n"));
        const std::vector<uint16_t> before = host.FileWords(0, 0x800);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, static_cast<uint16_t>(before[kWord] ^ 0x0F0F)));

        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepUpdateEepromChecksum(host.Handle()));
        EXPECT_GE(SimClockNow() - start, c.LeastWaitNs);
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message)) << debug.Text();
        EXPECT_EQ(std::string::npos, debug.Text().find("Flash update complete\n"));
        // The shared code's own status of the commit, asked once more.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum(&host.Hw()));
        EXPECT_EQ(before, host.FileWords(0, 0x800)) << "the flash copy is as it was";
        ExpectNothingTaken(host);

        // The next run finds the old words and a valid checksum.
        host.SetFault("nvm_update_stuck", "off");
        ASSERT_EQ(KEP_SUCCESS, host.Reopen());
        uint16_t back = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), kWord, &back));
        EXPECT_EQ(before[kWord], back);
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
    }
}

TEST(OlviNvmRoad, Q71WithoutAValidFirmwareProgramsTheFlashItself)
{
    OlviNvmRoadHost host;
    ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(fumo_Q71), "fw_valid = no\n"));
    const std::vector<uint16_t> before = host.FileWords(0, 0x800);
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, 0x0123));
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
    EXPECT_EQ(std::string::npos, debug.Text().find("Flash update complete\n")) << "not the firmware's update";
    const std::vector<uint16_t> after = host.FileWords(0, 0x800);
    EXPECT_EQ(0x0123u, after[kWord]);
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= OLVI_EEPROM_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + after[i]);
    }
    EXPECT_EQ(0xBABAu, sum);
    for (uint32_t i = OLVI_EEPROM_CHECKSUM_WORD + 1; i < 0x800; i++) {
        ASSERT_EQ(before[i], after[i]) << "word " << i;
    }
    ASSERT_EQ(KEP_SUCCESS, host.Reopen());
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
}

// After a bank switch the chip runs from the flash copy's bank 1 (at byte
// 0x1000; bank 0 no longer carries the valid mark in word 0x12): EECD bit 25
// says so, and the shared code's own flash programming rewrites bank 1,
// which the next load finds, leaving bank 0 and the flash behind bank 1 as
// they were.
TEST(OlviNvmRoad, Q71WithoutAValidFirmwareProgramsItsActiveBankOne)
{
    constexpr uint32_t kBankWords = 0x800;
    constexpr uint32_t kBank1Byte = 0x1000;
    constexpr uint32_t kBankControlWord = 0x12;
    constexpr uint32_t kEecd = 0x10;
    constexpr uint32_t kEecdBank1 = 0x02000000u;
    OlviNvmRoadHost host;
    ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(fumo_Q71), "fw_valid = no\n"));
    EXPECT_EQ(0u, host.Register(kEecd) & kEecdBank1) << "a new adapter runs from bank 0";
    // Bank 1 a copy of bank 0; bank 0's control word without the valid mark.
    std::vector<uint16_t> bank0 = host.FileWords(0, kBankWords);
    ASSERT_EQ(0x4000u, bank0[kBankControlWord] & 0xC000u);
    std::vector<uint8_t> bytes(2 * kBankWords);
    for (uint32_t i = 0; i < kBankWords; i++) {
        bytes[2 * i] = static_cast<uint8_t>(bank0[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(bank0[i] >> 8);
    }
    ASSERT_TRUE(SimDeviceWriteNvm(host.Device(), kBank1Byte, bytes.data(), 2 * kBankWords));
    bank0[kBankControlWord] = static_cast<uint16_t>(bank0[kBankControlWord] | 0xC000u);
    const uint8_t control[2] = {static_cast<uint8_t>(bank0[kBankControlWord]),
                                static_cast<uint8_t>(bank0[kBankControlWord] >> 8)};
    ASSERT_TRUE(SimDeviceWriteNvm(host.Device(), 2 * kBankControlWord, control, 2));
    const std::vector<uint16_t> behind = host.FileWords(2 * kBank1Byte, kBankWords);
    ASSERT_EQ(KEP_SUCCESS, host.Reopen());
    ASSERT_EQ(kEecdBank1, host.Register(kEecd) & kEecdBank1) << "bank 1 is the active one";

    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, 0x0123));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
    const std::vector<uint16_t> bank1 = host.FileWords(kBank1Byte, kBankWords);
    EXPECT_EQ(0x0123u, bank1[kWord]);
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= OLVI_EEPROM_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + bank1[i]);
    }
    EXPECT_EQ(0xBABAu, sum);
    EXPECT_EQ(bank0, host.FileWords(0, kBankWords)) << "bank 0 as it was";
    EXPECT_EQ(behind, host.FileWords(2 * kBank1Byte, kBankWords)) << "the flash behind bank 1 as it was";

    ASSERT_EQ(KEP_SUCCESS, host.Reopen());
    EXPECT_EQ(kEecdBank1, host.Register(kEecd) & kEecdBank1);
    uint16_t back = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), kWord, &back));
    EXPECT_EQ(0x0123u, back);
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
}

// The flashless Q70 (MAC id 71) and its records as the factory programmed them.
struct InvmCase {
    const char *Name;
    const char *Lines;
    const char *Version;  // the firmware version text the records give
    uint8_t Mac[6];       // the port's MAC address in the records
};

const InvmCase kInvm[] = {
    {"the default records", "", "02.1-0", {0x00, 0x1B, 0x21, kNvmRoadBus, 0x00, 0x00}},
    {"another version and image type", "eeprom_version = 0x3052\nmac_address = 00:1b:21:aa:bb:cc\n", "03.5-2",
     {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC}},
};

TEST(OlviNvmRoad, TheFlashlessQ70ReadsItsWordsAndVersionFromItsIntegratedNvm)
{
    for (const InvmCase &c : kInvm) {
        SCOPED_TRACE(c.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(fumo_Q70_flashless), c.Lines));
        EXPECT_EQ(KEP_MAC_TYPE_1G_71, _KepOlviAdapter(host.Handle())->MacType);
        EXPECT_EQ(static_cast<uint32_t>(FUMO_NVM_INVM), host.Hw().nvm.type);

        char text[64] = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetFirmwareVersionString(host.Handle(), text));
        EXPECT_STREQ(c.Version, text);

        // The MAC address words are the records' own; words 0x0B-0x0E the
        // device's PCI IDs.
        const std::vector<uint32_t> dwords = SimFw1InvmDwords(host.Device());
        ASSERT_EQ(64u, dwords.size());
        for (uint32_t word = 0; word < 3; word++) {
            uint16_t value = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), word, &value));
            EXPECT_EQ(static_cast<uint16_t>(dwords[word] >> 16), value) << "word " << word;
        }
        uint16_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), 0x0D, &value));
        EXPECT_EQ(DeviceIdOf(fumo_Q70_flashless), value);
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), 0x0E, &value));
        EXPECT_EQ(0x8086u, value);
        // Words the records do not hold read as the chip's defaults.
        const struct {
            uint16_t Word;
            uint16_t Value;
        } defaults[] = {{0x04, 0xFFFF}, {0x0F, 0x7243}, {0x13, 0x00C1}, {0x1C, 0x0184}, {0x1F, 0x200C}, {0x20, 0xFFFF}};
        for (const auto &d : defaults) {
            value = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), d.Word, &value)) << d.Word;
            EXPECT_EQ(d.Value, value) << "word " << d.Word;
        }
        uint8_t mac[6] = {};
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(host.Handle(), OLVI_MAC_KIND_PORT, mac));
        EXPECT_EQ(0, std::memcmp(c.Mac, mac, sizeof(mac)));

        // Nothing can be written into it: a write changes no word and the
        // checksum has nothing to check.
        uint16_t before = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), 1, &before));
        (void)KepWriteEeprom16(host.Handle(), 1, static_cast<uint16_t>(before ^ 0xFFFF));
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), 1, &value));
        EXPECT_EQ(before, value);
        EXPECT_EQ(dwords, SimFw1InvmDwords(host.Device()));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
        ExpectNothingTaken(host);
    }
}

} // namespace

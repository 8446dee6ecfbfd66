// A firmware that keeps a semaphore of the server family, Q70 or Q71 while
// the host writes an NVM word or opens the adapter: the host waits its
// whole time-out on the virtual clock, the shared code gives up with its
// semaphore status, the word is not written, and neither the software
// semaphore nor a software bit of SW_FW_SYNC is left taken, so that the next
// run and the firmware can go on once the firmware lets go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_mac_type.h"
#include "kepdebugcategories.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_nvm_road_fixture.h"

namespace {

struct Generation {
    const char *Name;
    uint32_t SharedMacType;
    // The write status the module logs when NVM ownership is not taken:
    // the EEPROM write passes the semaphore's -13 up, the Shadow RAM write
    // reports its own 13.
    int32_t WriteStatus;
    const char *Lines;        // Q64 and Q73 keep a checksum section at word 0x100
    uint32_t SemaphorePolls;  // SMBI and SWESMBI polls, 50 us apart (Q70: its NVM word size + 1)
    bool OpenReadsNvm;        // the open reads words under NVM ownership (the Shadow RAM reads)
};

const Generation kGenerations[] = {
    {"Q60", fumo_Q60, FUMO_ERR_SWFW_SYNC, "", 2000, false},
    {"Q61", fumo_Q61, FUMO_ERR_SWFW_SYNC, "", 2000, false},
    {"Q64", fumo_Q64, FUMO_ERR_SWFW_SYNC, "eeprom = spi\neeprom_words = 512\neeprom_address_bits = 16\n", 2000, false},
    {"Q73", fumo_Q73, FUMO_ERR_SWFW_SYNC, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", 2000,
     false},
    {"Q74", fumo_Q74, FUMO_ERR_SWFW_SYNC, "", 2000, false},
    {"Q70", fumo_Q70, -FUMO_ERR_SWFW_SYNC, "", 2049, true},
    {"Q71", fumo_Q71, -FUMO_ERR_SWFW_SYNC, "", 2000, true},
};

struct Hold {
    const char *Fault;
    const char *Message;  // the shared code's message of the time-out
    bool Swfw;            // the SW_FW_SYNC bit, else the hardware semaphore
};

const Hold kHolds[] = {
    {"swfw_held", "Driver can't access resource, SW_FW_SYNC timeout.\n", true},
    {"smbi_held", "SMBI bit is set.\n", false},
    {"swesmbi_held", "Driver can't access the NVM\n", false},
};

// The virtual time one acquisition waits at least before it gives up:
// SW_FW_SYNC 200 attempts 5 ms apart; the hardware semaphore one series of
// polls 50 us apart (its first failure ends the acquisition).
uint64_t LeastWaitNs(const Generation &G, const Hold &H)
{
    return H.Swfw ? 200ull * 5 * 1000 * 1000 : static_cast<uint64_t>(G.SemaphorePolls) * 50 * 1000;
}

std::string WriteFailure(uint32_t Word, int32_t Status)
{
    char text[96];
    std::snprintf(text, sizeof(text), "ERROR: Failed to write EEPROM at offset 0x%X, write status %d\n", Word, Status);
    return text;
}

void ExpectNothingTaken(const OlviNvmRoadHost &Host)
{
    uint32_t swsm = 0;
    uint32_t sync = 0;
    Host.Semaphores(&swsm, &sync);
    EXPECT_EQ(0u, swsm & kNvmRoadSwsmBits) << "software semaphore 0x" << std::hex << swsm;
    EXPECT_EQ(0u, sync & kNvmRoadSoftwareSyncBits) << "SW_FW_SYNC 0x" << std::hex << sync;
}

TEST(OlviNvmRoad, AHeldSemaphoreTimesOutOnTheVirtualClockAndIsNeverLeftTaken)
{
    constexpr uint32_t kWord = 0x30;
    for (const Generation &g : kGenerations) {
        for (const Hold &h : kHolds) {
            SCOPED_TRACE(std::string(g.Name) + " " + h.Fault);
            // The firmware holds the semaphore from the first look on, through
            // the whole open.
            OlviNvmRoadHost host;
            host.CaptureOpen(KEP_DEBUG_SHARED_CODE);
            const uint64_t realBefore = SimClockRealWaitNanoseconds();
            const KEP_STATUS opened =
                host.Open(DeviceIdOf(g.SharedMacType), g.Lines, std::string("port0.") + h.Fault + " = always\n");
            ASSERT_EQ(KEP_SUCCESS, opened) << host.OpenText();
            if (g.OpenReadsNvm) {
                EXPECT_NE(std::string::npos, host.OpenText().find(h.Message)) << "the open's reads time out";
            }
            ExpectNothingTaken(host);
            const std::vector<uint16_t> before = host.FileWords(0, 0x40);

            DebugCapture debug(KEP_DEBUG_SHARED_CODE | KEP_DEBUG_EEPROM);
            const uint64_t start = SimClockNow();
            EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED,
                      KepWriteEeprom16(host.Handle(), kWord, static_cast<uint16_t>(before[kWord] ^ 0xFFFF)));
            EXPECT_GE(SimClockNow() - start, LeastWaitNs(g, h)) << "the whole time-out on the virtual clock";
            EXPECT_EQ(realBefore, SimClockRealWaitNanoseconds()) << "no real wait";
            const std::string text = debug.Text();
            EXPECT_NE(std::string::npos, text.find(h.Message)) << text;
            EXPECT_NE(std::string::npos, text.find(WriteFailure(kWord, g.WriteStatus))) << text;
            ExpectNothingTaken(host);
            EXPECT_EQ(before, host.FileWords(0, 0x40));

            // The checksum update (and on Q70 and Q71 its flash update) is
            // refused the same way.
            EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepUpdateEepromChecksum(host.Handle()));
            ExpectNothingTaken(host);
            EXPECT_EQ(before, host.FileWords(0, 0x40));

            // Once the firmware lets go the next run writes.
            host.SetFault(h.Fault, "off");
            ASSERT_EQ(KEP_SUCCESS, host.Reopen());
            EXPECT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, 0x1234));
            EXPECT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
            EXPECT_EQ(0x1234u, host.FileWords(0, 0x40)[kWord]);
            ExpectNothingTaken(host);
        }
    }
}

// A firmware that holds the NVM for 300 ms from the host's first look: the
// host's attempts wait it out and the word lands.
TEST(OlviNvmRoad, AWriteWaitsOutAShortFirmwareHoldAndLands)
{
    constexpr uint32_t kWord = 0x30;
    constexpr uint64_t kHoldNs = 300ull * 1000 * 1000;
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), g.Lines, "port0.swfw_held = 300\n"));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, 0x4242));
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
        EXPECT_GE(host.ElapsedNs(), kHoldNs);
        EXPECT_EQ(0x4242u, host.FileWords(0, 0x40)[kWord]);
        ExpectNothingTaken(host);
    }
}

// The firmware keeps the PHY of port 0 (and the I2C bus) through the whole
// open: the open still succeeds, waits on the virtual clock only, and the
// NVM road is not blocked by it.
TEST(OlviNvmRoad, AnOpenWhileTheFirmwareKeepsThePhyLeavesNothingTaken)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        const uint64_t realBefore = SimClockRealWaitNanoseconds();
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), g.Lines,
                                         "port0.swfw_held = always\nport0.swfw_held_mask = 0x2\n"));
        EXPECT_EQ(realBefore, SimClockRealWaitNanoseconds()) << "no real wait";
        ExpectNothingTaken(host);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), 0x30, 0x5151));
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
        EXPECT_EQ(0x5151u, host.FileWords(0, 0x40)[0x30]);
        ExpectNothingTaken(host);
    }
}

} // namespace

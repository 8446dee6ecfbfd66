// The simulated 1-gigabit manageability firmware at the register level:
// FWSM and HICR from the host description, commands answered when the host
// looks at HICR, their checksums, the MAC write into the port's NVM words,
// the firmware reset and load, the generations without the firmware, and the
// busy and no-answer switches; the Q38's manageability (XRQ) engine and
// its switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_hostif.h"
#include "sim_fw1_xrq.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

// Gives the first device ID of the MAC type that identifies as itself, passing over table entries
// that are resolved to another ID. A MAC type with no such entry gives 0, which Host would write
// as device 0x0000.
uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// The extra keys follow the adapter's own lines and so belong to its section. The faults need a
// section of their own after them, and their keys carry the a0. prefix.
std::string Host(uint32_t macType, uint32_t function, const std::string &extra, const std::string &faults = "")
{
    // Only the fixed lines go through this buffer. The extra keys and faults are joined as
    // strings, so their length is not limited by it.
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.%u\ndevice = 0x%04X\ndriver = xoln\n", function,
                  DeviceIdOf(macType));
    return "[host]\nvirtual_clock = yes\n" + std::string(text) + extra + (faults.empty() ? "" : "[faults]\n" + faults);
}

// Looked up anew on each call, because Start replaces the host and a device pointer kept across it
// would belong to the old one.
SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
// Reads are not neutral here: a look at HICR lets the firmware answer, and a look at the firmware
// status clears it. An added or dropped Read can therefore change a test's outcome. A failed read
// is reported but does not stop the test.
uint32_t Read(uint32_t offset)
{
    uint32_t value = 0;
    EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value));
    return value;
}
void Write(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(Device(), offset, value)); }

// A command of the 4-byte header form written into the RAM.
void PutCommand(uint8_t code, const std::vector<uint8_t> &data, int checksumError = 0)
{
    // The header is the code, the data length, a byte left 0 where the reply's status appears, and
    // the checksum; the data follows.
    std::vector<uint8_t> bytes(4 + data.size(), 0);
    bytes[0] = code;
    bytes[1] = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + 4);
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        sum = static_cast<uint8_t>(sum + b);
    }
    // The checksum byte was still 0 while summing, and now brings the total to 0 modulo 256.
    // Command 0x2F without data gets 0x100 - 0x2F = 0xD1; a checksumError of 1 makes it 0xD2.
    bytes[3] = static_cast<uint8_t>(0x100u - sum + checksumError);
    // The RAM is written in dwords, so the 10 bytes of a MAC write grow to 12. The added zeros
    // change neither the sum nor the length byte.
    bytes.resize((bytes.size() + 3) & ~3u, 0);
    for (uint32_t i = 0; i < bytes.size(); i += 4) {
        // The lowest byte goes first. The top byte is widened before its shift, since 0x80 and
        // above would not fit a signed int.
        Write(SIM_FW1_HI_RAM + i, bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
    }
}

// Sends a command of no data; true when the firmware answered it done.
bool Send(uint8_t code)
{
    PutCommand(code, {});
    // The command must be in the RAM before this bit goes up. Or-ing it in keeps the other HICR
    // bits as they were.
    Write(SIM_FW1_HICR, Read(SIM_FW1_HICR) | SIM_FW1_HICR_COMMAND);
    // The order matters: the HICR read makes the firmware answer, and only then does the RAM hold
    // the reply's status.
    return (Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND) == 0 &&
           static_cast<uint8_t>(Read(SIM_FW1_HI_RAM) >> 16) == SIM_FW1_HI_STATUS_DONE;
}

// Lets the virtual clock run on.
void AdvanceMs(uint64_t milliseconds)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    // The wait takes an absolute time in nanoseconds, so 50 ms adds 50000000 to the current time.
    KepPlatWaitUntil(now + milliseconds * 1000000u);
}

// Bits 23-16 are the third header byte. They hold a status only after HICR has been read with the
// command pending.
uint8_t ReplyStatus() { return static_cast<uint8_t>(Read(SIM_FW1_HI_RAM) >> 16); }

uint16_t NvmWord(const TempSimHost &host, uint32_t word)
{
    std::ifstream in(host.Directory() + "/state/a0/nvm.bin", std::ios::binary);
    in.seekg(word * 2);
    // Bytes that cannot be read stay 0xFF, so a missing file or a word past its end gives 0xFFFF.
    unsigned char bytes[2] = {0xFF, 0xFF};
    in.read(reinterpret_cast<char *>(bytes), 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

class SimFw1HostifTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override
    {
        // The host goes first, so that it is torn down under the virtual clock it ran on.
        host_.reset();
        SimClockUseVirtual(false);
    }
    void Start(const std::string &description)
    {
        // Without this the new host would be built while the old one still exists, since
        // assignment destroys the old one last.
        host_.reset();
        host_ = std::make_unique<TempSimHost>(description);
        // A failed ASSERT leaves only Start; the calling test carries on with its next line.
        ASSERT_TRUE(host_->Ok()) << host_->Error();
    }
    std::unique_ptr<TempSimHost> host_;
};

} // namespace

TEST_F(SimFw1HostifTest, FwsmAndHicrFollowTheDescription)
{
    // The mode sits in FWSM from bit 1 up, so fw_mode 2 reads as 0x4 and 3 as 0x6. The valid bit
    // is set even without a firmware, so HICR's enable bit is what tells the two apart.
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        uint32_t fwsm;
        uint32_t hicr;
    } cases[] = {
        {"no firmware by default", fumo_Q61, "", SIM_FW1_FWSM_VALID, 0},
        {"pass-through", fumo_Q64, "fw_mode = 2\n", SIM_FW1_FWSM_VALID | 0x4, SIM_FW1_HICR_ENABLE},
        {"manageability, not valid", fumo_Q73, "fw_mode = 3\nfw_valid = no\n", 0x6, 0},
        {"loadable on the integrated-NVM MAC", fumo_Q70, "fw_mode = 2\n", SIM_FW1_FWSM_VALID | 0x4,
         SIM_FW1_HICR_ENABLE | SIM_FW1_HICR_MEMORY_BASE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Host(c.macType, 0, c.keys));
        EXPECT_EQ(c.fwsm, Read(SIM_FW1_FWSM));
        EXPECT_EQ(c.hicr, Read(SIM_FW1_HICR));
        Write(SIM_FW1_FWSM, 0);
        EXPECT_EQ(c.fwsm, Read(SIM_FW1_FWSM)) << "the firmware's register";
    }
    // A generation without this firmware keeps the stored register file.
    Start(Host(fumo_Q39, 0, "fw_mode = 2\n"));
    EXPECT_EQ(0u, Read(SIM_FW1_FWSM));
    EXPECT_EQ(nullptr, SimFw1HostifLogOf(Device()));
}

TEST_F(SimFw1HostifTest, ACommandIsAnsweredWhenTheHostLooksAndRefusedUnlessModelledAndSummed)
{
    // One host serves all the cases, because the command log checked at the end has to build up
    // across them.
    Start(Host(fumo_Q61, 0, "fw_mode = 2\n"));
    struct Case {
        const char *name;
        uint8_t code;
        std::vector<uint8_t> data;
        int checksumError;
        uint8_t status;
    } cases[] = {
        {"command 0", 0x00, {}, 0, SIM_FW1_HI_STATUS_DONE},
        {"command 0x2F", 0x2F, {}, 0, SIM_FW1_HI_STATUS_DONE},
        {"bad checksum", 0x2F, {}, 1, SIM_FW1_HI_STATUS_REFUSED},
        {"unknown command", 0x31, {1, 2}, 0, SIM_FW1_HI_STATUS_REFUSED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutCommand(c.code, c.data, c.checksumError);
        Write(SIM_FW1_HICR, Read(SIM_FW1_HICR) | SIM_FW1_HICR_COMMAND);
        // This read triggers the answer, so both bits are checked on the one value it returned.
        const uint32_t hicr = Read(SIM_FW1_HICR);
        EXPECT_EQ(0u, hicr & SIM_FW1_HICR_COMMAND);
        EXPECT_NE(0u, hicr & SIM_FW1_HICR_STATUS_VALID);
        EXPECT_EQ(c.status, ReplyStatus());
        const uint32_t header = Read(SIM_FW1_HI_RAM);
        uint8_t sum = 0;
        for (uint32_t i = 0; i < 4; i++) {
            sum = static_cast<uint8_t>(sum + (header >> (8 * i)));
        }
        // The reply's checksum still covers the request's data. For the unknown command the data
        // adds 1 + 2 = 3, so the four header bytes must sum to 0xFD.
        for (uint32_t i = 0; i < c.data.size(); i++) {
            sum = static_cast<uint8_t>(sum + c.data[i]);
        }
        EXPECT_EQ(0, sum);
    }
    // Refused commands are logged as well, hence 0x2F twice.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x2F, 0x2F, 0x31}), SimFw1HostifLogOf(Device())->commands);
}

TEST_F(SimFw1HostifTest, TheMacWriteLandsInTheWordsOfTheFunctionsPort)
{
    // The first NVM word of each function's MAC address.
    const uint32_t base[] = {0x00, 0x80, 0xC0, 0x100};
    for (uint32_t function = 0; function < 4; function++) {
        SCOPED_TRACE(function);
        Start(Host(fumo_Q71, function, "fw_mode = 2\n"));
        // The address ends in the function number, so each port gets a different one. Each byte
        // pair is stored low byte first: 0x00, 0x1B becomes 0x1B00, and function 3 ends with
        // 0x0302 in word 0x102.
        PutCommand(SIM_FW1_HI_CMD_MAC_WRITE, {0x00, 0x1B, 0x21, 0x01, 0x02, static_cast<uint8_t>(function)});
        Write(SIM_FW1_HICR, SIM_FW1_HICR_COMMAND);
        (void)Read(SIM_FW1_HICR);
        EXPECT_EQ(SIM_FW1_HI_STATUS_DONE, ReplyStatus());
        EXPECT_EQ(0x1B00, NvmWord(*host_, base[function]));
        EXPECT_EQ(0x0121, NvmWord(*host_, base[function] + 1));
        EXPECT_EQ(0x0002 | function << 8, NvmWord(*host_, base[function] + 2));
    }
}

TEST_F(SimFw1HostifTest, BusyAndNoAnswerHoldTheCommandBitUp)
{
    Start(Host(fumo_Q64, 0, "fw_mode = 2\n", "a0.hi_busy = 3\n"));
    PutCommand(0x2F, {});
    Write(SIM_FW1_HICR, SIM_FW1_HICR_COMMAND);
    // Each look uses up one of the three busy answers and the fourth look gets the reply, so an
    // extra HICR read here would break the count.
    for (int look = 0; look < 3; look++) {
        EXPECT_NE(0u, Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND) << look;
    }
    EXPECT_EQ(0u, Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND);

    Start(Host(fumo_Q64, 0, "fw_mode = 2\n", "a0.hi_no_answer = 1\n"));
    PutCommand(0x2F, {});
    Write(SIM_FW1_HICR, SIM_FW1_HICR_COMMAND);
    for (int look = 0; look < 600; look++) {
        ASSERT_NE(0u, Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND) << look;
    }
    // A command enters the log when it is answered, not when it is sent.
    EXPECT_TRUE(SimFw1HostifLogOf(Device())->commands.empty());

    // No firmware: a command is never answered.
    Start(Host(fumo_Q64, 0, ""));
    Write(SIM_FW1_HICR, SIM_FW1_HICR_COMMAND);
    EXPECT_NE(0u, Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND);
}

TEST_F(SimFw1HostifTest, AFirmwareLoadTakesTheImagePageByPageAndStartsIt)
{
    Start(Host(fumo_Q70, 0, "fw_mode = 3\n"));
    EXPECT_EQ(0u, Read(SIM_FW1_FW_STATUS));
    Write(SIM_FW1_HICR, Read(SIM_FW1_HICR) | SIM_FW1_HICR_RESET_ENABLE);
    // Enable and reset set in one write ask for a load; the restart further down sets them in
    // separate writes.
    Write(SIM_FW1_HICR, Read(SIM_FW1_HICR) | SIM_FW1_HICR_RESET_ENABLE | SIM_FW1_HICR_RESET);
    EXPECT_EQ(SIM_FW1_FW_STATUS_RESET, Read(SIM_FW1_FW_STATUS));
    EXPECT_EQ(0u, Read(SIM_FW1_FW_STATUS)) << "cleared by the read";
    EXPECT_EQ(SIM_FW1_FWSM_VALID | SIM_FW1_FW_MODE_LOADING << 1, Read(SIM_FW1_FWSM));
    // 300 dwords are more than the 256 that fit a page, so the image takes one full page and 44
    // dwords of a second.
    for (uint32_t i = 0; i < 300; i++) {
        if (i % 256 == 0) {
            // The page is chosen before its first dword is written: 64 * 1024 = 0x10000 for dword
            // 0, then 65 * 1024 = 0x10400 for dword 256, which starts again at the beginning of
            // the RAM window.
            Write(SIM_FW1_HI_PAGE, (i / 256 + 64) * 1024);
        }
        Write(SIM_FW1_HI_RAM + 4 * (i % 256), 0xC0DE0000u + i);
    }
    // While the firmware is loading, the command bit means that the image is complete and is to be
    // started.
    Write(SIM_FW1_HICR, Read(SIM_FW1_HICR) | SIM_FW1_HICR_COMMAND);
    EXPECT_EQ(0u, Read(SIM_FW1_HICR) & SIM_FW1_HICR_COMMAND);
    const std::vector<uint32_t> &image = SimFw1HostifLogOf(Device())->loadedImage;
    ASSERT_EQ(300u, image.size());
    EXPECT_EQ(0xC0DE0000u, image[0]);
    EXPECT_EQ(0xC0DE0000u + 299, image[299]);
    EXPECT_EQ(SIM_FW1_FWSM_VALID | 3u << 1, Read(SIM_FW1_FWSM)) << "running again in its mode";

    // A pulse of bit 6 then bit 7 restarts the firmware as it was.
    Write(SIM_FW1_HICR, SIM_FW1_HICR_RESET_ENABLE);
    Write(SIM_FW1_HICR, SIM_FW1_HICR_RESET);
    // The load reset above counts as the first.
    EXPECT_EQ(2u, SimFw1HostifLogOf(Device())->resets);
    EXPECT_EQ(SIM_FW1_FWSM_VALID | 3u << 1, Read(SIM_FW1_FWSM));

    // The server family's firmware cannot be loaded: a load reset restarts it.
    Start(Host(fumo_Q73, 0, "fw_mode = 2\n"));
    Write(SIM_FW1_HICR, SIM_FW1_HICR_RESET_ENABLE | SIM_FW1_HICR_RESET);
    EXPECT_EQ(SIM_FW1_FWSM_VALID | 2u << 1, Read(SIM_FW1_FWSM));
}

TEST_F(SimFw1HostifTest, TheDhcpInformationIsTakenOnlyWithItsChecksum)
{
    Start(Host(fumo_Q61, 0, "fw_mode = 3\n"));
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    // The bad checksum has to come first on this shared host. After a good one the data would
    // already be stored, and an ignored command could not be seen.
    for (int error : {1, 0}) {
        SCOPED_TRACE(error);
        // Code 0x40 and length 5, with the data's 15 added, make 0x54. The right checksum is 0xAC,
        // the wrong one 0xAD.
        uint8_t sum = 0x40 + 5;
        for (uint8_t b : data) {
            sum = static_cast<uint8_t>(sum + b);
        }
        const uint8_t checksum = static_cast<uint8_t>(0x100u - sum + error);
        // This command has a longer header than PutCommand writes: the checksum is byte 1, the
        // length starts at byte 6 and the data at byte 8.
        Write(SIM_FW1_HI_RAM, 0x40u | static_cast<uint32_t>(checksum) << 8);
        Write(SIM_FW1_HI_RAM + 4, 5u << 16);
        Write(SIM_FW1_HI_RAM + 8, 0x04030201u);
        Write(SIM_FW1_HI_RAM + 12, 0x05u);
        Write(SIM_FW1_HICR, SIM_FW1_HICR_COMMAND);
        (void)Read(SIM_FW1_HICR);
        EXPECT_EQ(error != 0 ? std::vector<uint8_t>() : data, SimFw1HostifLogOf(Device())->dhcp);
    }
}

TEST_F(SimFw1HostifTest, TheQ38sManageabilityRunsItsSelfTestAndKeepsItsClock)
{
    Start(Host(fumo_Q38, 0, "fw_mode = 3\n"));
    EXPECT_EQ(SIM_FW1_FWSM_VALID | 0x6u | SIM_FW1_XRQ_STATE_RUNNING << SIM_FW1_XRQ_FWSM_STATE_SHIFT,
              Read(SIM_FW1_FWSM));
    EXPECT_EQ(SIM_FW1_HICR_ENABLE, Read(SIM_FW1_HICR));
    EXPECT_NE(0u, Read(SIM_FW1_XRQ_PART_REGISTER) & SIM_FW1_XRQ_PART);
    const uint32_t manc = SIM_FW1_XRQ_MANC_LAN | SIM_FW1_XRQ_MANC_FILTERS;
    EXPECT_EQ(manc, Read(SIM_FW1_XRQ_MANC) & manc);

    // The upper half is a marker that must survive: the self test fills in only the low 16 bits,
    // which start at 0 so that a result shows.
    Write(SIM_FW1_XRQ_RESULT, 0xABCD0000u);
    EXPECT_TRUE(Send(0x00));
    EXPECT_TRUE(Send(SIM_FW1_XRQ_CMD_SELF_TEST));
    AdvanceMs(50);
    EXPECT_EQ(0xABCD0000u, Read(SIM_FW1_XRQ_RESULT)) << "no result before 100 ms";
    AdvanceMs(50);
    EXPECT_EQ(0xABCD0000u | SIM_FW1_XRQ_SELF_TEST_PASS, Read(SIM_FW1_XRQ_RESULT));

    const uint32_t clock = Read(SIM_FW1_XRQ_CLOCK);
    AdvanceMs(1000);
    // The register counts microseconds, so 1000 ms add exactly 1000000.
    EXPECT_EQ(clock + 1000000u, Read(SIM_FW1_XRQ_CLOCK));
    EXPECT_EQ((std::vector<uint8_t>{0x00, SIM_FW1_XRQ_CMD_SELF_TEST}), SimFw1HostifLogOf(Device())->commands);

    // Without a firmware the part is not an XRQ part, and another part
    // refuses the self test.
    Start(Host(fumo_Q38, 0, ""));
    EXPECT_EQ(SIM_FW1_FWSM_VALID, Read(SIM_FW1_FWSM));
    EXPECT_EQ(0u, Read(SIM_FW1_XRQ_PART_REGISTER) & SIM_FW1_XRQ_PART);
    Start(Host(fumo_Q61, 0, "fw_mode = 3\n"));
    EXPECT_EQ(0u, Read(SIM_FW1_XRQ_PART_REGISTER) & SIM_FW1_XRQ_PART);
    EXPECT_FALSE(Send(SIM_FW1_XRQ_CMD_SELF_TEST));
}

TEST_F(SimFw1HostifTest, EachXrqSwitchBreaksOneThingTheFirmwareShows)
{
    const uint32_t resets = SIM_FW1_XRQ_FWSM_RESETS_MASK;
    struct Case {
        const char *name;
        const char *fault;
        // A 0 also expects Send to fail. The result register is cleared before the command, so it
        // stays 0 when nothing answers.
        uint32_t result;        // the self test's result word, 0 when no command is answered
        bool resetsMove;        // FWSM bits 18-16 change between reads
        bool clockRuns;
        uint32_t mancClear;     // 0x5820 bits read clear
        bool answersAfterTest;  // a command after the self test is answered
    } cases[] = {
        {"healthy", "", SIM_FW1_XRQ_SELF_TEST_PASS, false, true, 0, true},
        {"self test result", "a0.xrq_bist_result = 0x0110\n", 0x0110, false, true, 0, true},
        {"reset loop", "a0.xrq_reset_loop = yes\n", 0, true, true, 0, false},
        {"clock stopped", "a0.xrq_clock_stopped = yes\n", 0, false, false, 0, false},
        {"LAN lost", "a0.xrq_manc_lost = lan\n", SIM_FW1_XRQ_SELF_TEST_PASS, false, true, SIM_FW1_XRQ_MANC_LAN,
         false},
        {"filters lost", "a0.xrq_manc_lost = filters\n", SIM_FW1_XRQ_SELF_TEST_PASS, false, true,
         SIM_FW1_XRQ_MANC_FILTERS, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Host(fumo_Q38, 0, "fw_mode = 3\n", c.fault));
        // The two reads follow each other with no time passing, so a reset loop has to show from
        // one look to the next.
        const uint32_t first = Read(SIM_FW1_FWSM) & resets;
        EXPECT_EQ(c.resetsMove, (Read(SIM_FW1_FWSM) & resets) != first);
        const uint32_t clock = Read(SIM_FW1_XRQ_CLOCK);
        AdvanceMs(10);
        EXPECT_EQ(c.clockRuns, Read(SIM_FW1_XRQ_CLOCK) != clock);
        const uint32_t manc = SIM_FW1_XRQ_MANC_LAN | SIM_FW1_XRQ_MANC_FILTERS;
        EXPECT_EQ(manc & ~c.mancClear, Read(SIM_FW1_XRQ_MANC) & manc);

        Write(SIM_FW1_XRQ_RESULT, 0);
        EXPECT_EQ(c.result != 0, Send(SIM_FW1_XRQ_CMD_SELF_TEST));
        AdvanceMs(100);
        EXPECT_EQ(c.result, Read(SIM_FW1_XRQ_RESULT));
        // Sent only when the self test was answered. With LAN or filters lost the self test still
        // passes, and only this second command goes unanswered.
        if (c.result != 0) {
            EXPECT_EQ(c.answersAfterTest, Send(0x00));
        }
    }
}

// The 1-gigabit shared code's host interface against the simulated
// manageability firmware: commands with their checksums and time-outs on
// the virtual clock, refusals before any register is written, the firmware
// load, the DHCP information, the manageability mode checks and the flex
// window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "family_adapter_fixture.h"
#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "olvi_device_id_of.h"
#include "olvi_register_model.h"
#include "sim_control.h"
#include "sim_fw1_hostif.h"

namespace {

// Status the simulated firmware puts in byte 2 of a reply when it rejects a command; an accepted
// command gets 1.
constexpr uint8_t kRefused = 2;

// Describes an adapter reached through its registers, with the device ID that matches MacType.
// Lines configures the adapter itself, while Faults goes into a section of its own that is added
// only when there is something to inject.
FamilyAdapterSetup HostSetup(uint32_t MacType, const std::string &Lines, const std::string &Faults = std::string())
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    setup.DeviceId = DeviceIdOf(MacType);
    setup.AdapterLines = Lines;
    setup.MoreSections = Faults.empty() ? std::string() : "[faults]\n" + Faults;
    return setup;
}

// A shared-code record over the fixture's adapter with the firmware flags
// the generation's initializer sets when it finds a running firmware.
struct Record {
    fumo_hw hw{};
    // Gives hw_addr a non-null address inside the record. A copied Record would still point at the
    // window of the original, so pass it by reference.
    uint8_t window[4] = {};
    // Keeps a pointer to the adapter's record in hw.back, so the adapter must outlive this object.
    Record(FamilyAdapter &Adapter, uint32_t MacType)
    {
        hw.back = Adapter.Record();
        hw.hw_addr = window;
        hw.mac.type = MacType;
        // fumo_host_interface_command returns success without sending anything unless both this
        // flag and asf_firmware_present are set, so a test that expects an answer depends on them.
        hw.mac.arc_subsystem_valid = 1;
        hw.mac.asf_firmware_present = 1;
        hw.mac.has_fwsm = 1;
    }
};

// A command of the 4-byte header form in a 256-byte buffer.
std::vector<uint32_t> Command(uint8_t Code, const std::vector<uint8_t> &Data, bool GoodChecksum = true)
{
    // The zero fill matters: bytes 2 and 3 are still 0 when the sum is taken, and the unused tail
    // goes out as zeros. Data has to fit in the 252 bytes behind the header.
    std::vector<uint8_t> bytes(256, 0);
    bytes[0] = Code;
    bytes[1] = static_cast<uint8_t>(Data.size());
    std::copy(Data.begin(), Data.end(), bytes.begin() + 4);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 4 + Data.size(); i++) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    // Makes header and data add up to 0 modulo 256. For code 0x2F without data the sum is 0x2F and
    // the checksum 0xD1; the bad variant stores 0xD2.
    bytes[3] = static_cast<uint8_t>(0x100u - sum + (GoodChecksum ? 0 : 1));
    // The interface takes dwords, so the bytes are copied into a vector of 64 dwords, which gives
    // the buffer its proper alignment.
    std::vector<uint32_t> dwords(64);
    std::memcpy(dwords.data(), bytes.data(), bytes.size());
    return dwords;
}

// Takes byte 0 from the lowest bits of a dword: At = 5 selects Buffer[1] and shifts it right by 8.
// This matches the byte order Command produces on a little-endian host.
uint8_t ByteOf(const std::vector<uint32_t> &Buffer, uint32_t At) { return static_cast<uint8_t>(Buffer[At / 4] >> (8 * (At % 4))); }

// The 8-bit checksum routine is built by the generic MAC code; until it is
// in the tree the routines that use it cannot be checked here.
bool HaveChecksum()
{
    // The checksum is the value that brings the sum to 0 modulo 256, so a single byte of 1 must
    // give 0xFF.
    uint8_t probe[1] = {1};
    return fumo_calculate_checksum(probe, 1) == 0xFF;
}

} // namespace

TEST(FumoManage, CommandsTheFirmwareModelsAreAnsweredInTheBufferAndOthersRefused)
{
    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q61, "fw_mode = 2\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q61);
    struct Case {
        const char *Name;
        uint8_t Code;
        bool GoodChecksum;
        uint8_t Status;
    } cases[] = {
        {"first of the pair", 0x00, true, 1},
        {"second of the pair", 0x2F, true, 1},
        {"a command the firmware does not know", 0x31, true, kRefused},
        {"a command with a bad checksum", 0x2F, false, kRefused},
    };
    // The buffer is built anew for each case because the reply overwrites the command in place.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint32_t> buffer = Command(c.Code, {}, c.GoodChecksum);
        // The return value covers only the exchange. A refused command also returns success, and
        // the refusal is visible in status byte 2 alone.
        ASSERT_EQ(FUMO_SUCCESS, fumo_host_interface_command(&r.hw, buffer.data(), 256));
        EXPECT_EQ(c.Code, ByteOf(buffer, 0));
        EXPECT_EQ(c.Status, ByteOf(buffer, 2));
        uint8_t sum = 0;
        for (uint32_t i = 0; i < 4; i++) {
            sum = static_cast<uint8_t>(sum + ByteOf(buffer, i));
        }
        EXPECT_EQ(0, sum) << "the reply carries its own checksum";
    }
}

TEST(FumoManage, TheMacWriteLandsInThePortsNvmWords)
{
    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q71, "fw_mode = 2\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q71);
    // The six data bytes are the whole address, so its leading 0x00 is part of the address and not
    // a parameter in front of it.
    std::vector<uint32_t> buffer = Command(0x66, {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC});
    ASSERT_EQ(FUMO_SUCCESS, fumo_host_interface_command(&r.hw, buffer.data(), 256));
    EXPECT_EQ(1, ByteOf(buffer, 2));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC}), adapter.Nvm(0, 6));
    // A MAC write of the wrong length changes nothing.
    std::vector<uint32_t> shortWrite = Command(0x66, {0x02, 0x02, 0x02, 0x02});
    ASSERT_EQ(FUMO_SUCCESS, fumo_host_interface_command(&r.hw, shortWrite.data(), 256));
    EXPECT_EQ(kRefused, ByteOf(shortWrite, 2));
    // The short write carries 0x02 bytes, which differ from the stored address at each of the four
    // positions, so even a partial write would show.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC}), adapter.Nvm(0, 6));
}

TEST(FumoManage, BadLengthsAreRefusedBeforeAnyRegisterIsWritten)
{
    OlviRegisterModel model;
    // Both flags must be set for the length checks to be reached; without them the call returns
    // success early, as the end of this test shows.
    model.Hw().mac.arc_subsystem_valid = 1;
    model.Hw().mac.asf_firmware_present = 1;
    model.Register(FUMO_HICR) = FUMO_HICR_EN;
    // 2048 bytes, more than the largest length tried, so the buffer would cover even a length that
    // was wrongly accepted.
    std::vector<uint32_t> buffer(512, 0x11111111u);
    // 0 is empty, 6 is not a multiple of four, 1793 is odd as well as too long, and 1796 is a
    // multiple of four that only the upper limit can refuse.
    for (uint32_t length : {0u, 6u, 1793u, 1796u}) {
        SCOPED_TRACE(length);
        model.ClearLog();
        EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_host_interface_command(&model.Hw(), buffer.data(), length));
        EXPECT_TRUE(model.Writes().empty());
    }
    // The host interface disabled: refused, nothing written.
    model.Register(FUMO_HICR) = 0;
    model.ClearLog();
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_host_interface_command(&model.Hw(), buffer.data(), 16));
    EXPECT_TRUE(model.Writes().empty());
    // Without a valid ARC subsystem or without firmware nothing is sent and
    // the buffer stays as it was.
    for (int which = 0; which < 2; which++) {
        SCOPED_TRACE(which);
        // Each pass clears one of the two flags and keeps the other. The host interface is still
        // disabled from the step above, yet the result is success, so the flags are looked at
        // before the enable bit. A caller cannot tell from the return value that nothing was sent.
        model.Hw().mac.arc_subsystem_valid = which == 0 ? 0 : 1;
        model.Hw().mac.asf_firmware_present = which == 0 ? 1 : 0;
        model.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, fumo_host_interface_command(&model.Hw(), buffer.data(), 16));
        EXPECT_TRUE(model.Writes().empty());
        EXPECT_EQ(0x11111111u, buffer[0]);
    }
}

TEST(FumoManage, AFirmwareThatStaysBusyOrNeverAnswersTimesOutAfter500Polls)
{
    struct Case {
        const char *Name;
        std::string Faults;
        int32_t Result;
    } cases[] = {
        {"busy for 100 looks", "port0.hi_busy = 100\n", FUMO_SUCCESS},
        {"busy for ever", "port0.hi_busy = always\n", FUMO_ERR_HOST_INTERFACE_COMMAND},
        {"no answer", "port0.hi_no_answer = 1\n", FUMO_ERR_HOST_INTERFACE_COMMAND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own adapter, so the injected fault starts from its first look and
        // leaves nothing behind for the next case.
        FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q64, "fw_mode = 2\n", c.Faults));
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        Record r(adapter, fumo_Q64);
        std::vector<uint32_t> buffer = Command(0x2F, {});
        // A success replaces the buffer with the reply, so the comparison for the failing cases
        // needs this copy.
        const std::vector<uint32_t> sent = buffer;
        const uint64_t before = SimClockNow();
        EXPECT_EQ(c.Result, fumo_host_interface_command(&r.hw, buffer.data(), 256));
        const uint64_t waitedMs = (SimClockNow() - before) / 1000000;
        if (c.Result == FUMO_SUCCESS) {
            // Polls are about 1 ms apart, so 100 busy looks cost some 100 ms. The bound of 99
            // leaves room for a first look that comes before any wait.
            EXPECT_GE(waitedMs, 99u);
            EXPECT_LT(waitedMs, 200u);
            EXPECT_EQ(1, ByteOf(buffer, 2));
        } else {
            // 500 polls of about 1 ms give the lower bound; the upper one catches a second
            // time-out added on top of the first.
            EXPECT_GE(waitedMs, 500u);
            EXPECT_LT(waitedMs, 600u);
            EXPECT_EQ(sent, buffer) << "a failed command keeps the command as sent";
        }
    }
}

TEST(FumoManage, NoFirmwareMeansTheHostInterfaceIsDisabled)
{
    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q61, "fw_mode = 0\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q61);
    std::vector<uint32_t> buffer = Command(0x2F, {});
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_host_interface_command(&r.hw, buffer.data(), 256));
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_mng_enable_host_if_generic(&r.hw));
    // With the flag cleared the enable check still returns an error, whereas
    // fumo_host_interface_command reports success in the same state.
    r.hw.mac.arc_subsystem_valid = 0;
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_mng_enable_host_if_generic(&r.hw));
}

TEST(FumoManage, TheFirmwareLoadResetsTheFirmwareAndStartsTheImagePageByPage)
{
    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q70, "fw_mode = 2\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q70);
    std::vector<uint32_t> image(600);
    for (uint32_t i = 0; i < image.size(); i++) {
        // Each dword carries its own index, up to 0xA5000257 for the last one, so a page that is
        // lost, repeated or out of order breaks the comparison with loadedImage.
        image[i] = 0xA5000000u | i;
    }
    // The length is in bytes: 600 dwords are passed as 2400.
    ASSERT_EQ(FUMO_SUCCESS, fumo_load_firmware(&r.hw, image.data(), static_cast<uint32_t>(4 * image.size())));
    const SimFw1HostifLog *log = SimFw1HostifLogOf(adapter.Device());
    ASSERT_NE(nullptr, log);
    EXPECT_EQ(image, log->loadedImage);
    EXPECT_EQ(1u, log->resets);
    // The firmware runs again in its mode and takes commands.
    EXPECT_EQ(2u, (fumo_read_reg(&r.hw, FUMO_FWSM) & FUMO_FWSM_MODE_MASK) >> FUMO_FWSM_MODE_SHIFT);
    // A command answered after the load shows that the host interface came back and not just the
    // mode field.
    std::vector<uint32_t> buffer = Command(0x2F, {});
    EXPECT_EQ(FUMO_SUCCESS, fumo_host_interface_command(&r.hw, buffer.data(), 256));
}

TEST(FumoManage, TheFirmwareLoadRefusesOlderMacsBadLengthsAndAFirmwareThatDoesNotReset)
{
    FamilyAdapter q73(TestFamily::Gigabit1, HostSetup(fumo_Q73, "fw_mode = 2\n"));
    ASSERT_TRUE(q73.Ok()) << q73.Error();
    Record older(q73, fumo_Q73);
    uint32_t image[4] = {1, 2, 3, 4};
    // The image and its length are acceptable, which leaves the MAC type as the reason for the
    // refusal.
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_load_firmware(&older.hw, image, sizeof image));

    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q70, "fw_mode = 2\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q70);
    // 16385 dwords are 65540 bytes, so even the largest refused length is backed by real memory.
    std::vector<uint32_t> big(65536 / 4 + 1);
    // 0 is empty, 6 is not a multiple of four, and 65540 is one dword beyond 64 KiB.
    for (uint32_t length : {0u, 6u, 65540u}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_load_firmware(&r.hw, big.data(), length));
    }
    EXPECT_EQ(0u, SimFw1HostifLogOf(adapter.Device())->resets) << "refused before the reset";

    // A firmware without a valid image reports no host interface: refused.
    FamilyAdapter corrupted(TestFamily::Gigabit1, HostSetup(fumo_Q70, "fw_mode = 2\nfw_valid = no\n"));
    ASSERT_TRUE(corrupted.Ok()) << corrupted.Error();
    Record c(corrupted, fumo_Q70);
    // The MAC type is the one that loads successfully elsewhere, so only the invalid firmware
    // image can cause this error, which is a different code from the one for bad lengths.
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_load_firmware(&c.hw, image, sizeof image));
}

TEST(FumoManage, TheDhcpInformationIsWrittenWithItsHeaderAndChecksum)
{
    if (!HaveChecksum()) {
        GTEST_SKIP() << "the 8-bit checksum routine is not built in this tree";
    }
    FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q61, "fw_mode = 3\n"));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    Record r(adapter, fumo_Q61);
    // 1776 bytes is the largest block accepted; the 1777 bytes at the end of the test are refused
    // as a bad parameter.
    std::vector<uint8_t> data(1776);
    for (uint32_t i = 0; i < data.size(); i++) {
        // The step of 7 makes neighbouring bytes differ, and the pattern repeats only after 256
        // bytes: index 36 gives 255 and index 37 wraps to 6. Shifted or swapped dwords therefore
        // show.
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    ASSERT_EQ(FUMO_SUCCESS, fumo_mng_write_dhcp_info_generic(&r.hw, data.data(), 1776));
    // The firmware takes it when it looks at HICR next.
    EXPECT_EQ(FUMO_SUCCESS, fumo_mng_enable_host_if_generic(&r.hw));
    EXPECT_EQ(data, SimFw1HostifLogOf(adapter.Device())->dhcp);
    std::vector<uint8_t> tooLong(1777, 1);
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_mng_write_dhcp_info_generic(&r.hw, tooLong.data(), 1777));
}

TEST(FumoManage, RamWritesMergeAnUnalignedStartAndPadTheTail)
{
    OlviRegisterModel model;
    // Offset 10 lies two bytes into this dword. Its low bytes 0x11 and 0x22 come before the start
    // and must survive, while 0xA1 and 0xA2 replace the upper two.
    model.Register(FUMO_HOST_IF + 8) = 0x44332211u;
    uint8_t bytes[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    // The checksum is a running sum that the routine adds to, so it starts from a value other than
    // 0. The seven bytes add 0x47C, and with the 5 the low byte ends as 0x81.
    uint8_t sum = 5;
    ASSERT_EQ(FUMO_SUCCESS, fumo_mng_host_if_write_generic(&model.Hw(), bytes, sizeof bytes, 10, &sum));
    EXPECT_EQ(0xA2A12211u, model.Register(FUMO_HOST_IF + 8));
    EXPECT_EQ(0xA6A5A4A3u, model.Register(FUMO_HOST_IF + 12));
    // Only 0xA7 is left for the last dword, and the other three bytes are written as zeros.
    EXPECT_EQ(0x000000A7u, model.Register(FUMO_HOST_IF + 16));
    uint8_t expected = 5;
    for (uint8_t b : bytes) {
        expected = static_cast<uint8_t>(expected + b);
    }
    EXPECT_EQ(expected, sum);
    // The pairs are length and offset: an empty write, a length of 1777, and a single byte that
    // would start at offset 1784. The source array holds only seven bytes, so a bad length has to
    // be refused before the data is read.
    for (std::pair<uint16_t, uint16_t> bad : {std::make_pair(uint16_t{0}, uint16_t{8}),
                                              std::make_pair(uint16_t{1777}, uint16_t{8}),
                                              std::make_pair(uint16_t{1}, uint16_t{1784})}) {
        SCOPED_TRACE(bad.first);
        model.ClearLog();
        EXPECT_EQ(FUMO_ERR_PARAM, fumo_mng_host_if_write_generic(&model.Hw(), bytes, bad.first, bad.second, &sum));
        EXPECT_TRUE(model.Writes().empty());
    }
}

TEST(FumoManage, ManageabilityModeAndPassThroughFollowTheFirmwareState)
{
    struct Case {
        const char *Name;
        std::string Lines;
        bool Mng;
        bool PassThrough;
    } cases[] = {
        {"no firmware", "fw_mode = 0\n", false, false},
        {"pass-through", "fw_mode = 2\n", false, true},
        {"manageability", "fw_mode = 3\n", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FamilyAdapter adapter(TestFamily::Gigabit1, HostSetup(fumo_Q61, c.Lines));
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        Record r(adapter, fumo_Q61);
        // Receive TCO is switched on first, so the firmware mode alone decides the two results
        // that follow.
        fumo_write_reg(&r.hw, FUMO_MANC, FUMO_MANC_RCV_TCO_EN);
        EXPECT_EQ(c.Mng, fumo_check_mng_mode_generic(&r.hw));
        EXPECT_EQ(c.PassThrough, fumo_enable_mng_pass_thru(&r.hw));
        // Receive TCO off or the manageability clock gated: no pass-through.
        fumo_write_reg(&r.hw, FUMO_FACTPS, FUMO_FACTPS_MNGCG);
        EXPECT_FALSE(fumo_enable_mng_pass_thru(&r.hw));
        // The clock gate is lifted again, so the next refusal comes from the cleared receive TCO
        // bit and not from the gate.
        fumo_write_reg(&r.hw, FUMO_FACTPS, 0);
        fumo_write_reg(&r.hw, FUMO_MANC, 0);
        EXPECT_FALSE(fumo_enable_mng_pass_thru(&r.hw));
    }
    // Without a firmware semaphore register: manageability control bits 1-0 = 01.
    OlviRegisterModel model;
    // has_fwsm stays 0 in this model, which sends the decision to the manageability control
    // register.
    model.Hw().mac.type = fumo_Q36;
    model.Hw().mac.asf_firmware_present = 1;
    model.Register(FUMO_MANC) = FUMO_MANC_RCV_TCO_EN | FUMO_MANC_SMBUS_EN;
    EXPECT_TRUE(fumo_enable_mng_pass_thru(&model.Hw()));
    // With the ASF bit set as well, the two low control bits no longer read 01 and pass-through is
    // off.
    model.Register(FUMO_MANC) = FUMO_MANC_RCV_TCO_EN | FUMO_MANC_SMBUS_EN | FUMO_MANC_ASF_EN;
    EXPECT_FALSE(fumo_enable_mng_pass_thru(&model.Hw()));
}

TEST(FumoManage, TransmitFilteringStaysOnForAnUntrustedCookieAndOffWithoutManageability)
{
    if (!HaveChecksum()) {
        GTEST_SKIP() << "the 8-bit checksum routine is not built in this tree";
    }
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.arc_subsystem_valid = 1;
    // The filtering routine learns the mode through this operation. The generic check is bound to
    // it, so the mode written to FUMO_FWSM below drives the result: 2 means no manageability, 3
    // means manageability.
    hw.mac.ops.check_mng_mode = fumo_check_mng_mode_generic;
    model.Register(FUMO_HICR) = FUMO_HICR_EN;
    // Not in manageability mode: off.
    model.Register(FUMO_FWSM) = 2u << FUMO_FWSM_MODE_SHIFT;
    EXPECT_FALSE(fumo_enable_tx_pkt_filtering_generic(&hw));
    EXPECT_EQ(0, hw.mac.tx_pkt_filtering);
    model.Register(FUMO_FWSM) = 3u << FUMO_FWSM_MODE_SHIFT;
    // A cookie with the signature and a good checksum.
    auto cookie = [&](uint8_t Status, int ChecksumError) {
        uint8_t bytes[16] = {};
        for (uint32_t i = 0; i < 4; i++) {
            bytes[i] = static_cast<uint8_t>(FUMO_IAMT_SIGNATURE >> (8 * i));
        }
        bytes[4] = Status;
        // Byte 15 is still 0 while the checksum is computed, so storing the result makes all 16
        // bytes add up to 0. A ChecksumError of 1 puts the total off by one.
        bytes[15] = static_cast<uint8_t>(fumo_calculate_checksum(bytes, 16) + ChecksumError);
        // Stores the cookie as four dwords at its offset in the host interface memory, where the
        // routine reads it back.
        for (uint32_t i = 0; i < 4; i++) {
            uint32_t dword = 0;
            std::memcpy(&dword, bytes + 4 * i, 4);
            model.Register(FUMO_HOST_IF + FUMO_HI_COOKIE_OFFSET + 4 * i) = dword;
        }
    };
    // The status byte does not ask for filtering, so the result of true can only come from the
    // failed checksum.
    cookie(0, 1);
    EXPECT_TRUE(fumo_enable_tx_pkt_filtering_generic(&hw)) << "wrong checksum";
    EXPECT_EQ(1, hw.mac.tx_pkt_filtering);
    cookie(FUMO_MNG_COOKIE_TX_FILTER, 0);
    EXPECT_TRUE(fumo_enable_tx_pkt_filtering_generic(&hw)) << "filtering asked for";
    // Filtering goes off only here, where the cookie is valid and its status bit is clear. The
    // field in the record follows the return value.
    cookie(0, 0);
    EXPECT_FALSE(fumo_enable_tx_pkt_filtering_generic(&hw)) << "a good cookie without the request";
    EXPECT_EQ(0, hw.mac.tx_pkt_filtering);
}

TEST(FumoManage, TheFlexWindowReadsAndWritesBytesAndRefusesWhatItMust)
{
    // The busy case below waits 10 times 5 ms, which the virtual clock absorbs. This test has no
    // fixture, so it must switch the clock back itself on its last line.
    SimClockUseVirtual(true);
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.asf_firmware_present = 1;
    hw.mac.arc_subsystem_valid = 1;
    model.Register(FUMO_MANC) = FUMO_MANC_SMBUS_EN;
    model.Register(FUMO_HOST_IF + 0x100) = 0x44332211u;
    uint8_t data[3] = {};
    // The bytes of the dword run 0x11, 0x22, 0x33, 0x44 from offset 0x100, so an unaligned start
    // at 0x101 yields 0x22, 0x33, 0x44.
    ASSERT_EQ(FUMO_SUCCESS, fumo_flex_read(&hw, 0x101, data, 3));
    EXPECT_EQ(0x22, data[0]);
    EXPECT_EQ(0x44, data[2]);
    uint8_t value[2] = {0xEE, 0xFF};
    // Offset 0x102 covers the upper half of the dword; the lower half 0x2211 has to be merged
    // back.
    ASSERT_EQ(FUMO_SUCCESS, fumo_flex_write(&hw, 0x102, value, 2));
    EXPECT_EQ(0xFFEE2211u, model.Register(FUMO_HOST_IF + 0x100));
    // Two bytes from 2047 would run past the end of the 2048-byte window.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_flex_read(&hw, 2047, data, 2));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_flex_write(&hw, 0, value, 0));
    // The window busy for ever: a time-out of 10 polls, 5 ms apart.
    model.Register(FUMO_MANC) = FUMO_MANC_SMBUS_EN | FUMO_MANC_FLEX_BUSY;
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_flex_read(&hw, 0, data, 1));
    model.Register(FUMO_MANC) = 0;
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_flex_read(&hw, 0, data, 1));
    hw.mac.arc_subsystem_valid = 0;
    EXPECT_EQ(FUMO_ERR_HOST_INTERFACE_COMMAND, fumo_flex_read(&hw, 0, data, 1));
    // The control register and the ARC flag are still cleared from the steps above, yet the error
    // is a different one, so missing firmware is checked first.
    hw.mac.asf_firmware_present = 0;
    EXPECT_EQ(FUMO_ERR_MAC_INIT, fumo_flex_write(&hw, 0, value, 1));
    SimClockUseVirtual(false);
}

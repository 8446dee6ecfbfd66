// The 100-gigabit port options against a scripted firmware behind a test
// adapter's admin-queue slot: the exact descriptors of the get and set
// commands, both element formats, the lane-count checks, the descriptions,
// the option table and the answers of a selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kepadminq.h"
#include "kord_sivo_test_device.h"

namespace {

// One option as the scripted firmware reports it: its lane count, its
// firmware lane speed per logical port (0xFF: the same as port 0 reports
// for a lane of the option, else that value) and its invalid flag.
struct ScriptedOption {
    // Shares its reply byte with the invalid flag 0x10, so it has to stay below 16.
    uint8_t PmdCount;
    uint8_t LaneSpeed[8];  // firmware value per logical port
    bool Invalid;
};

// Holds both the script and the record. A test sets the options, the active and pending bytes and
// the answers before a call, then reads the commands and counters after it.
struct ScriptedFirmware {
    std::vector<ScriptedOption> Options;
    uint8_t Active = 0x80;   // valid, index 0
    uint8_t Pending = 0x00;  // not valid
    KEP_STATUS Answer = KEP_SUCCESS;
    uint32_t PendingBits = 0;
    KEP_STATUS ChecksumAnswer = KEP_SUCCESS;
    uint32_t ChecksumUpdates = 0;
    // Grows in step with BufferSizes, so the same index in both describes the same command; tests
    // clear the two together where they look up buffer sizes by index.
    std::vector<KEP_ADMINQ_DESCRIPTOR> Sent;
    std::vector<uint32_t> BufferSizes;
};

// The adapter callbacks are plain functions with no context of their own, so the script is global
// and SetUp replaces it before each test.
ScriptedFirmware gFirmware;

// Plays the firmware: it records every command, fails if told to, fills in a reply to the get
// command, and accepts any other opcode without further effect. A set command therefore does not
// change Active or Pending.
KEP_STATUS SendAdminQCmd(KEP_ADAPTER_HANDLE, void *Descriptor, uint32_t Size, void *Buffer, uint32_t BufferSize,
                         uint8_t)
{
    auto *descriptor = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
    EXPECT_EQ(Size, KEP_ADMINQ_DESCRIPTOR_SIZE);
    // The copy is taken before the reply is written into the descriptor, so Sent holds the bytes
    // as the caller passed them.
    gFirmware.Sent.push_back(*descriptor);
    gFirmware.BufferSizes.push_back(BufferSize);
    // Tested after the recording, so a failed command still counts as sent.
    if (gFirmware.Answer != KEP_SUCCESS) {
        return gFirmware.Answer;
    }
    if (KepAdminQGetOpcode(descriptor) == KORD_SIVO_OPC_GET_PORT_OPTIONS) {
        uint8_t port = KepAdminQGetParameter8(descriptor, 0);
        // The stride is derived from the buffer size, which lets one script serve both the 96-byte
        // and the 128-byte format.
        uint32_t element = BufferSize / KORD_SIVO_MAX_OPTIONS;
        auto *bytes = static_cast<uint8_t *>(Buffer);
        // The second condition stops before an element that would not fit whole, so a long script
        // cannot write past the buffer.
        for (size_t i = 0; i < gFirmware.Options.size() && (i + 1) * element <= BufferSize; i++) {
            const ScriptedOption &option = gFirmware.Options[i];
            // The low four bits carry the lane count and 0x10 the invalid flag: four lanes on an
            // invalid option give 0x14.
            bytes[i * element] = static_cast<uint8_t>(option.PmdCount | (option.Invalid ? 0x10 : 0));
            bytes[i * element + 1] = option.LaneSpeed[port];
        }
        // Parameter bytes start at descriptor byte 16, so the option count, the active byte and
        // the pending byte land in bytes 18, 20 and 21.
        KepAdminQSetParameter8(descriptor, 2, static_cast<uint8_t>(gFirmware.Options.size()));
        KepAdminQSetParameter8(descriptor, 4, gFirmware.Active);
        KepAdminQSetParameter8(descriptor, 5, gFirmware.Pending);
    }
    return KEP_SUCCESS;
}

KEP_STATUS IsPendingUpdate(KEP_ADAPTER_HANDLE, void *Flags)
{
    *static_cast<uint32_t *>(Flags) |= gFirmware.PendingBits;
    return KEP_SUCCESS;
}

// Counts the calls so that tests can check the checksum is renewed once after an accepted set
// command, and not at all when nothing was set.
KEP_STATUS UpdateEepromChecksum(KEP_ADAPTER_HANDLE)
{
    gFirmware.ChecksumUpdates++;
    return gFirmware.ChecksumAnswer;
}

// Firmware lane-speed values.
constexpr uint8_t S10 = 4, S25 = 5, S50 = 6, S100 = 7, NONE = 9, SKIP = 15;

// 4x25, 2x50, 1x100, 2x25+2x10 on quad 0.
std::vector<ScriptedOption> FourOptions()
{
    // The first number equals the count of ports with a speed other than NONE. The lane check
    // compares the two, so a new row has to keep them equal or the read reports a corrupted
    // configuration.
    return {
        {4, {S25, S25, S25, S25, NONE, NONE, NONE, NONE}, false},
        {2, {S50, NONE, S50, NONE, NONE, NONE, NONE, NONE}, false},
        {1, {S100, NONE, NONE, NONE, NONE, NONE, NONE, NONE}, false},
        {4, {S25, S25, S10, S10, NONE, NONE, NONE, NONE}, false},
    };
}

// Gives each test a device wired to the scripted firmware. Tests alter gFirmware or swap a slot of
// the adapter table, then call the public functions on m_device.
class KordSivoOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFirmware = ScriptedFirmware();
        gFirmware.Options = FourOptions();
    }

    // Returned as a std::string so that EXPECT_EQ compares the text and not the addresses.
    std::string Description(uint32_t Index) const { return m_device.OptionState.Sivo.Options[Index].Description; }

    // Has to be declared before the references below, since members are initialised in order of
    // declaration and these bind to parts of it.
    KordSivoTestDevice m_sivo{SendAdminQCmd, IsPendingUpdate, UpdateEepromChecksum};
    KORD_DEVICE &m_device = *m_sivo.Device();
    TestAdapter &m_adapter = m_sivo.Adapter();
    BROX_ADAPTER_NODE &m_node = *m_sivo.Node();
};

TEST_F(KordSivoOptions, GetSendsOneCommandPerLogicalPortWithItsExactDescriptor)
{
    ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    ASSERT_EQ(gFirmware.Sent.size(), 8u);
    for (uint8_t port = 0; port < 8; port++) {
        SCOPED_TRACE(port);
        // Bytes 2 and 3 hold the opcode 0x06EA, low byte first, and bytes 0 and 1 the flags
        // 0x3000. The set command, which has no buffer, carries 0x2000 instead.
        uint8_t expected[32] = {0x00, 0x30, 0xEA, 0x06};
        // Byte 16 selects the logical port. The bytes not filled in here are zero and take part in
        // the comparison, so a stray value elsewhere in the descriptor fails the test.
        expected[16] = port;
        expected[17] = 1;
        // The scripted firmware wrote its answer into bytes 18, 20 and 21.
        uint8_t sent[32];
        std::memcpy(sent, gFirmware.Sent[port].Bytes, sizeof(sent));
        sent[18] = sent[20] = sent[21] = 0;
        EXPECT_EQ(0, std::memcmp(sent, expected, sizeof(expected)));
        EXPECT_EQ(gFirmware.BufferSizes[port], 128u);
    }
    EXPECT_EQ(m_device.OptionKind, KORD_OPTION_KIND_FIRMWARE);
    EXPECT_EQ(m_device.OptionState.Sivo.OptionCount, 4u);
    // The device description is that of the active option, here index 0.
    EXPECT_STREQ(m_device.Description, "4x25");
}

TEST_F(KordSivoOptions, ElementFormatFollowsTheFirmwareApiVersion)
{
    // The longer element starts with 1.7.7, compared by major, then minor, then patch: 1.8.0 is
    // newer despite patch 0, and 0.9.9 is older despite its higher minor and patch.
    const struct {
        uint16_t Major, Minor, Patch;
        uint32_t BufferSize;
    } cases[] = {
        {1, 7, 6, 96}, {1, 7, 7, 128}, {1, 6, 9, 96}, {1, 8, 0, 128}, {2, 0, 0, 128}, {0, 9, 9, 96},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor) + "." + std::to_string(c.Patch));
        // Without clearing, entry 0 would still be the buffer size from the previous version.
        gFirmware.Sent.clear();
        gFirmware.BufferSizes.clear();
        m_device.ApiMajor = c.Major;
        m_device.ApiMinor = c.Minor;
        m_device.ApiPatch = c.Patch;
        ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
        ASSERT_FALSE(gFirmware.BufferSizes.empty());
        EXPECT_EQ(gFirmware.BufferSizes[0], c.BufferSize);
        // The scripted firmware placed its elements at the same stride.
        EXPECT_EQ(Description(1), "2x50");
        EXPECT_EQ(Description(3), "2x25+2x10");
    }
}

TEST_F(KordSivoOptions, DescriptionsOfBothQuads)
{
    // Neighbouring equal speeds in a quad are grouped and groups are joined by "+", so 25, 10, 25
    // stays "25+10+25". Two equal quads get a leading "2x", except that eight 25s read "8x25";
    // unequal quads are joined by "-". An option with nothing on the first quad gets an empty
    // text.
    const struct {
        uint8_t Pmd;
        uint8_t Speeds[8];
        const char *Description;
    } cases[] = {
        {4, {S25, S25, S25, S25, NONE, NONE, NONE, NONE}, "4x25"},
        {2, {S50, NONE, S50, NONE, NONE, NONE, NONE, NONE}, "2x50"},
        {2, {S100, NONE, NONE, NONE, S100, NONE, NONE, NONE}, "2x1x100"},
        {8, {S25, S25, S25, S25, S25, S25, S25, S25}, "8x25"},
        {4, {S25, S25, S10, S10, NONE, NONE, NONE, NONE}, "2x25+2x10"},
        {3, {S100, NONE, NONE, NONE, S25, S25, NONE, NONE}, "100-2x25"},
        {4, {S50, NONE, S50, NONE, S50, NONE, S50, NONE}, "2x2x50"},
        {3, {S25, S10, S25, NONE, NONE, NONE, NONE, NONE}, "25+10+25"},
        {1, {NONE, NONE, NONE, NONE, S25, NONE, NONE, NONE}, ""},
    };
    gFirmware.Options.clear();
    for (const auto &c : cases) {
        // All rows go into one read, so the index of a case is also the index of its option.
        ScriptedOption option = {c.Pmd, {}, false};
        std::memcpy(option.LaneSpeed, c.Speeds, sizeof(c.Speeds));
        gFirmware.Options.push_back(option);
    }
    ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    for (uint32_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        SCOPED_TRACE(cases[i].Description);
        EXPECT_EQ(Description(i), cases[i].Description);
    }
}

TEST_F(KordSivoOptions, LaneCountChecks)
{
    // A lane count that changes between ports of a valid option.
    struct Changing {
        static KEP_STATUS Send(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t Size, void *Buffer,
                               uint32_t BufferSize, uint8_t Flag)
        {
            KEP_STATUS status = SendAdminQCmd(Handle, Descriptor, Size, Buffer, BufferSize, Flag);
            auto *descriptor = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
            // The reply for port 3 alone is altered, after the normal one was written: element 1
            // then says 3 lanes where ports 0 to 2 said 2. The upper four bits are kept so that
            // the invalid flag still gets through.
            if (KepAdminQGetParameter8(descriptor, 0) == 3) {
                uint8_t &first = static_cast<uint8_t *>(Buffer)[BufferSize / KORD_SIVO_MAX_OPTIONS];
                first = static_cast<uint8_t>((first & 0xF0) | 3);  // option 1 says 3 lanes
            }
            return status;
        }
    };
    m_adapter.Table().SendAdminQCmd = Changing::Send;
    EXPECT_EQ(KordGetOptions(&m_device), KORD_CORRUPTED_PORT_CONFIGURATION);
    // The read stops at the first contradiction, so just ports 0 to 3 were asked.
    EXPECT_EQ(gFirmware.Sent.size(), 4u);

    // The same on an invalid option, or with lane speed 15, is not checked.
    gFirmware.Options[1].Invalid = true;
    EXPECT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    // The option is made valid again so that the lane speed is the sole reason for the next
    // exemption. As that read succeeds with a lane count of 2, a lane with speed 15 is not counted
    // as used either.
    gFirmware.Options[1].Invalid = false;
    gFirmware.Options[1].LaneSpeed[3] = SKIP;
    EXPECT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    m_adapter.Table().SendAdminQCmd = SendAdminQCmd;

    // Used lanes that disagree with the lane count: all ports are read, 21.
    gFirmware.Sent.clear();
    // Starts from fresh options, because the former step left a speed of 15 in option 1.
    gFirmware.Options = FourOptions();
    // The option has one lane in use but claims two. This total is known only when all ports have
    // been read, hence eight commands and a finished description despite the error.
    gFirmware.Options[2].PmdCount = 2;
    EXPECT_EQ(KordGetOptions(&m_device), KORD_CORRUPTED_PORT_CONFIGURATION);
    EXPECT_EQ(gFirmware.Sent.size(), 8u);
    EXPECT_EQ(Description(2), "100");
}

TEST_F(KordSivoOptions, FailuresOfTheRead)
{
    gFirmware.Answer = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    EXPECT_EQ(KordGetOptions(&m_device), KORD_DEVICE_ACCESS_FAILED);
    // A failed command ends the read at once; the other seven ports are not tried.
    EXPECT_EQ(gFirmware.Sent.size(), 1u);

    // A zeroed device is refused with the same status as a null pointer.
    KORD_DEVICE none = {};
    EXPECT_EQ(_KordSivoGetPortOptions(&none), KORD_INVALID_PARAMETER);
    EXPECT_EQ(_KordSivoGetPortOptions(nullptr), KORD_INVALID_PARAMETER);
}

TEST_F(KordSivoOptions, OptionTable)
{
    // The invalid option gets no row in the table, while the one behind it keeps index 4, which
    // the pending byte refers to.
    gFirmware.Options[3].Invalid = true;
    gFirmware.Options.push_back({2, {S25, S25, NONE, NONE, NONE, NONE, NONE, NONE}, false});
    gFirmware.Active = 0x80 | 1;
    gFirmware.Pending = 0x80 | 4;
    ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    // Capturing starts after the read, so the text compared is that of the table alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintPortOptions(&m_device), KORD_SUCCESS);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "Available Port Options:\n"
              "==========================================================================\n"
              "        Port                             Quad 0           Quad 1          \n"
              "Option  Option (Gbps)                    L0  L1  L2  L3   L4  L5  L6  L7  \n"
              "======= =============================    ================ ================\n"
              "        4x25                          ->  25  25  25  25    -   -   -   -\n"
              "Active  2x50                          ->  50   -  50   -    -   -   -   -\n"
              "        100                           -> 100   -   -   -    -   -   -   -\n"
              "Pending 2x25                          ->  25  25   -   -    -   -   -   -\n");
}

TEST_F(KordSivoOptions, NoOptionsPrintsTheHeadersAndTheInvalidActiveOption)
{
    // The active byte still says index 0 with its valid bit set, but an option count of 0 leaves
    // nothing for it to name. The count also ends the read after the first port.
    gFirmware.Options.clear();
    ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    EXPECT_EQ(gFirmware.Sent.size(), 1u);
    EXPECT_FALSE(KordIsActiveOptionValid(&m_device));
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintPortOptions(&m_device), KORD_CORRUPTED_PORT_CONFIGURATION);
    std::string printed = testing::internal::GetCapturedStdout();
    const std::string tail = "================\n\nAn invalid port option is set as the active port option.\n";
    ASSERT_GE(printed.size(), tail.size());
    // Only the end of the text is compared, to show that the message follows directly after the
    // headers.
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);

    // A zeroed device has no print operation, which gives KORD_NOT_IMPLEMENTED; with the operation
    // set but no options read, the answer changes to an unsupported configuration.
    KORD_DEVICE other = {};
    EXPECT_EQ(KordPrintPortOptions(&other), KORD_NOT_IMPLEMENTED);
    other.Operations.PrintPortOptions = _KordSivoPrintPortOptions;
    EXPECT_EQ(KordPrintPortOptions(&other), KORD_PORT_CONFIGURATION_UNSUPPORTED);
}

TEST_F(KordSivoOptions, SelectingAnOption)
{
    gFirmware.Pending = 0x80 | 2;
    // Option 0 is active and option 2 pending, so "4x25" and "100" are turned down without a set
    // command. Names are case sensitive, as "4X25" shows. Pending bit 0x200000 stops the selection
    // before any read, while the other two bits do not. "o5" gives the index directly: no options
    // are read, and 5 is sent although the script lists four.
    const struct {
        const char *Name;
        uint32_t PendingBits;
        KORD_STATUS Status;
        size_t GetCommands;  // 0x06EA commands sent
        int SetIndex;        // -1: no 0x06EB
    } cases[] = {
        {"2x25+2x10", 0, KORD_SUCCESS, 8, 3},
        {"4x25", 0, KORD_SAME_SETTING_ACTIVE, 8, -1},
        {"100", 0, KORD_ALREADY_PENDING, 8, -1},
        {"2x100", 0, KORD_CONFIGURATION_NOT_SUPPORTED, 8, -1},
        {"4X25", 0, KORD_CONFIGURATION_NOT_SUPPORTED, 8, -1},
        {"2x50", 0x200000, KORD_PENDING_REBOOT, 0, -1},
        {"2x50", 0x80000 | 0x100000, KORD_SUCCESS, 8, 1},
        {"o5", 0, KORD_SUCCESS, 0, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        gFirmware.Sent.clear();
        gFirmware.ChecksumUpdates = 0;
        gFirmware.PendingBits = c.PendingBits;
        EXPECT_EQ(KordSetPortOption(&m_device, c.Name), c.Status);
        size_t gets = 0;
        const KEP_ADMINQ_DESCRIPTOR *set = nullptr;
        // Counts the get commands and keeps a pointer to the last set command. The pointer goes
        // into the vector, so it holds only until the next command is recorded or the vector is
        // cleared.
        for (const KEP_ADMINQ_DESCRIPTOR &sent : gFirmware.Sent) {
            gets += KepAdminQGetOpcode(&sent) == KORD_SIVO_OPC_GET_PORT_OPTIONS ? 1 : 0;
            set = KepAdminQGetOpcode(&sent) == KORD_SIVO_OPC_SET_PORT_OPTION ? &sent : set;
        }
        EXPECT_EQ(gets, c.GetCommands);
        // A refused selection must leave the device untouched: no set command and no new checksum.
        if (c.SetIndex < 0) {
            EXPECT_EQ(set, nullptr);
            EXPECT_EQ(gFirmware.ChecksumUpdates, 0u);
            continue;
        }
        ASSERT_NE(set, nullptr);
        uint8_t expected[32] = {0x00, 0x20, 0xEB, 0x06};
        expected[17] = 1;
        // Byte 18 carries the index of the option, so "2x25+2x10" sends 3.
        expected[18] = static_cast<uint8_t>(c.SetIndex);
        EXPECT_EQ(0, std::memcmp(set->Bytes, expected, sizeof(expected)));
        // The last command sent is the set command, and it has no buffer.
        EXPECT_EQ(gFirmware.BufferSizes.back(), 0u);
        EXPECT_EQ(gFirmware.ChecksumUpdates, 1u);
    }
}

TEST_F(KordSivoOptions, FailuresOfASelection)
{
    // Fails the set command alone and passes the rest on, so the selection gets through its reads
    // before it is refused.
    struct FailingSet {
        static KEP_STATUS Send(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t Size, void *Buffer,
                               uint32_t BufferSize, uint8_t Flag)
        {
            auto *descriptor = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
            if (KepAdminQGetOpcode(descriptor) == KORD_SIVO_OPC_SET_PORT_OPTION) {
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            return SendAdminQCmd(Handle, Descriptor, Size, Buffer, BufferSize, Flag);
        }
        static KEP_STATUS NoCapabilities(KEP_ADAPTER_HANDLE, void *) { return KEP_STATUS_ADMINQ_COMMAND_FAILED; }
    };
    m_adapter.Table().SendAdminQCmd = FailingSet::Send;
    // A failed set command is reported as a device error and no checksum is written; a failed
    // checksum or pending query is reported as an adapter error.
    EXPECT_EQ(KordSetPortOption(&m_device, "2x50"), KORD_DEVICE_ACCESS_FAILED);
    EXPECT_EQ(gFirmware.ChecksumUpdates, 0u);

    m_adapter.Table().SendAdminQCmd = SendAdminQCmd;
    gFirmware.ChecksumAnswer = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    EXPECT_EQ(KordSetPortOption(&m_device, "2x50"), KORD_ADAPTER_ACCESS_FAILED);

    // The pending query comes first, so its failure leaves no command sent at all.
    m_adapter.Table().IsPendingUpdate = FailingSet::NoCapabilities;
    gFirmware.Sent.clear();
    EXPECT_EQ(KordSetPortOption(&m_device, "2x50"), KORD_ADAPTER_ACCESS_FAILED);
    EXPECT_TRUE(gFirmware.Sent.empty());
}

TEST_F(KordSivoOptions, PerPortTextsOfTheActiveOption)
{
    KORD_PORT second = {&m_node, &m_node, KORD_PORT_OPENED};
    // The list copies the entry, so the local may go out of scope. With it, port index 1 exists
    // and index 2 lies beyond the ports.
    ASSERT_EQ(KordListAddItemData(&m_device.Ports, &second, sizeof(second)), KORD_SUCCESS);
    // Port indices follow the lanes in use, not the logical ports: "2x50" uses logical ports 0 and
    // 2, yet port 1 reports "50". With "100" there is no second lane in use, so port 1 gets "-"
    // and "N/A".
    const struct {
        uint8_t Active;
        const char *Speed0, *Speed1, *Lanes0, *Lanes1, *Quads;
    } cases[] = {
        {0, "25", "25", "1", "1", "Single"},
        {1, "50", "50", "2", "2", "Single"},
        {2, "100", "-", "4", "N/A", "Single"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Speed0);
        gFirmware.Active = static_cast<uint8_t>(0x80 | c.Active);
        ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
        EXPECT_STREQ(KordGetPortSpeed(&m_device, 0), c.Speed0);
        EXPECT_STREQ(KordGetPortSpeed(&m_device, 1), c.Speed1);
        EXPECT_STREQ(KordGetLanesPerPfCount(&m_device, 0), c.Lanes0);
        EXPECT_STREQ(KordGetLanesPerPfCount(&m_device, 1), c.Lanes1);
        EXPECT_STREQ(KordGetQuadCount(&m_device), c.Quads);
        EXPECT_STREQ(KordGetPortSpeed(&m_device, 2), "-");
    }
    // A lane on logical port 5 belongs to the second quad, which makes the answer "Dual". The lane
    // count is raised to 5 to match, or the read would fail.
    gFirmware.Options[0].LaneSpeed[5] = S25;
    gFirmware.Options[0].PmdCount = 5;
    gFirmware.Active = 0x80;
    ASSERT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
    EXPECT_STREQ(KordGetQuadCount(&m_device), "Dual");
}

TEST(KordSivoTexts, SpeedAndLaneTexts)
{
    // The code is not simply the firmware value plus one: 5 gives 6 but 6 gives 8. Firmware values
    // 9 and 15 both give code 0, which has no speed and no lanes.
    const struct {
        uint8_t Firmware;
        uint32_t Code;
        const char *Speed;
        const char *Lanes;
    } cases[] = {
        {0, 1, "0.1", "1"}, {1, 2, "1", "1"},   {2, 3, "2.5", "1"}, {3, 4, "5", "1"},   {4, 5, "10", "1"},
        {5, 6, "25", "1"},  {6, 8, "50", "2"},  {7, 9, "100", "4"}, {8, 10, "200", "4"}, {9, 0, "-", "N/A"},
        {15, 0, "-", "N/A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Firmware);
        EXPECT_EQ(_KordSivoSpeedFromFirmware(c.Firmware), c.Code);
        EXPECT_STREQ(_KordSivoSpeedToString(c.Code), c.Speed);
        EXPECT_STREQ(_KordSivoLanesToString(c.Code), c.Lanes);
    }
    // No firmware value in the table gives code 7; it has a lane text but no speed text. Code 11
    // lies past the last one and gets the same texts as code 0.
    EXPECT_STREQ(_KordSivoSpeedToString(7), "-");
    EXPECT_STREQ(_KordSivoLanesToString(7), "4");
    EXPECT_STREQ(_KordSivoSpeedToString(11), "-");
    EXPECT_STREQ(_KordSivoLanesToString(11), "N/A");
}

}  // namespace

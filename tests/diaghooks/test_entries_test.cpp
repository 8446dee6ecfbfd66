// The library's test entries on an opened simulated adapter, with a
// recording hook in the node's slot: what each entry hands its hook (the
// parameter record, the link settings, the stop flag), how often it calls
// it and with TestProgress at what, the passes the adapter's offload
// capabilities give, the answers for a missing offload or hook, and the
// begin and end lines byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "broxentries.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "device_entry_i.h"
#include "diaghooks_fixture.h"
#include "broxdiag_engine.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepregister.h"

namespace {

// What the entries printed: the captured log without its frame and without
// each line's category and time prefix.
std::string Printed(const std::string &Log)
{
    // The frame lines go first, then whole lines of category ffffffff, and the prefixes last. The
    // order matters: once a prefix is stripped, a line of category ffffffff can't be told from an
    // entry's own. As an example, "00000001:12: TDR" comes out as "TDR".
    std::string text = std::regex_replace(Log, std::regex("-------------[^\n]*-------------\n"), "");
    text = std::regex_replace(text, std::regex("ffffffff:[0-9]+: [^\n]*\n"), "");
    return std::regex_replace(text, std::regex("[0-9a-f]{8}:[0-9]+: "), "");
}

// What the recording hook saw and what it answers.
struct Recorder {
    // Counts finished and running calls together: Hit raises it before it answers, so tests read
    // it as the total and compare it with StopOnCall from 1.
    uint32_t Calls = 0;
    // Held by value, so the records can still be compared after the entry has returned, and one
    // pass can't overwrite what an earlier pass was given.
    std::vector<BROX_TXRX_PARAMETERS> Parameters;
    std::vector<KEP_LINK_SETTINGS> LinkSettings;  // a zeroed record where none was handed on
    // The node's TestProgress as it stood when the hook was entered, one element per call; tests
    // compare it with the value after the entry returns.
    std::vector<int32_t> Progress;
    // Points at the flag the last hook call was handed, which may be a local of the entry or
    // dispatcher. Once that call chain has returned, tests only compare the pointer with null.
    int32_t *StopFlag = nullptr;
    // Takes 32-bit and 8-bit unsigned arguments of all calls in one flat list, so a hook with two
    // such arguments adds two elements per call.
    std::vector<uint32_t> Values;  // the plain 32-bit values handed on
    // The answer of each call in turn; past the end, Otherwise.
    std::vector<KEP_STATUS> Answers;
    // With the default, a test that gives no answers sees each hook call succeed. Tests that check
    // how a status travels set a failure here instead.
    KEP_STATUS Otherwise = KEP_SUCCESS;
    // The verification errors the hook leaves in the node's counters.
    uint64_t VerificationErrors = 0;
    // The call (from 1) that sets the stop flag it was handed; 0 none.
    uint32_t StopOnCall = 0;

    // Overload resolution sorts the hook's arguments: a plain function wins over the template when
    // the type matches exactly. The slot signatures thus need no hand-written recorder, but a new
    // argument type of interest needs its own overload.
    void Capture(BROX_TXRX_PARAMETERS *Record) { Parameters.push_back(*Record); }
    // A null pointer still adds an element, which keeps this list's indexes in step with the
    // calls. A test therefore can't tell a null pointer from settings that are all zero.
    void Capture(KEP_LINK_SETTINGS *Record) { LinkSettings.push_back(Record != nullptr ? *Record : KEP_LINK_SETTINGS{}); }
    void Capture(int32_t *Stop) { StopFlag = Stop; }
    void Capture(uint32_t Value) { Values.push_back(Value); }
    // Without this overload an 8-bit value would match the template below exactly and be dropped,
    // since widening it to 32 bits is the weaker match.
    void Capture(uint8_t Value) { Values.push_back(Value); }
    // Swallows whatever has no overload above. A uint16_t payload size lands here too, because the
    // exact template match beats a conversion to uint32_t, so it doesn't show up in Values.
    template <typename Other>
    void Capture(Other)
    {
    }

    // Common body of the recording hooks: it notes the progress, sorts the arguments through
    // Capture, sets the error counter and picks the answer, in that order. The arguments come
    // first so that the stop flag of this very call is known when it has to be set.
    template <typename... Arguments>
    KEP_STATUS Hit(BROX_ADAPTER_NODE *Node, Arguments... Args)
    {
        // Read at entry, because the entries are expected to have TestProgress back at 0 by the
        // time the test could look at it.
        Progress.push_back(Node->TestProgress);
        (Capture(Args), ...);
        // Written on each call, also with 0, so errors left by an earlier call don't leak into the
        // judgement of the next one.
        Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS] = VerificationErrors;
        // The index before the increment picks the answer and the count after it is compared with
        // StopOnCall. The first call therefore has call 0 and Calls 1, and a StopOnCall of 0
        // matches no call.
        const uint32_t call = Calls++;
        if (Calls == StopOnCall && StopFlag != nullptr) {
            *StopFlag = BROX_STOP_NOW;
        }
        // With Answers {missing, missing, 0}, calls 0 and 1 return missing, call 2 returns 0, and
        // a fourth call would get Otherwise.
        return call < Answers.size() ? Answers[call] : Otherwise;
    }
};
// Hooks are bare function pointers without a context argument, so what they record has to live in
// a global. Tests assign a fresh Recorder before each case, or counts and values of the previous
// one would add up.
Recorder g_recorder;

// Declared without a body on purpose of the type check: a slot that isn't a KEP_STATUS function
// taking the node first matches no specialization, and Install for it doesn't compile.
template <typename Hook>
struct RecordingHook;
// Splits the slot's function pointer type into its argument list, so Call gets exactly the
// signature the slot needs, whatever follows the node.
template <typename... Arguments>
struct RecordingHook<KEP_STATUS (*)(BROX_ADAPTER_NODE *, Arguments...)> {
    // A static member function has an ordinary function address, which lets it be stored in the
    // function table.
    static KEP_STATUS Call(BROX_ADAPTER_NODE *Node, Arguments... Args) { return g_recorder.Hit(Node, Args...); }
};

// Puts the recording hook into the node's slot.
template <auto Member>
void Install(BROX_ADAPTER_NODE *Node)
{
    using Hook = std::remove_reference_t<decltype(Node->Functions.*Member)>;
    // The slot type is read from the member itself, with the reference that decltype adds to an
    // lvalue removed. Just this one slot changes; tests that want no other hook to answer clear
    // the table first.
    Node->Functions.*Member = &RecordingHook<Hook>::Call;
}

// These three bits are used in two places. In SupportedOffloads they let a test add passes, and in
// a pass's EnableOffloads they stand alone or joined to the base offload: the RSS test's 0x1000000
// with 0x10000000 gives 0x11000000.
constexpr uint32_t kCtsl2 = 0x10000000u;
constexpr uint32_t kCtsl3 = 0x20000000u;
constexpr uint32_t kSia = 0x40000000u;

// Opens one adapter per test and saves the two things most tests change, the capability bits and
// the node's function table. Other changes, such as to the record's own FunctionTable, aren't
// covered and have to be undone by the test itself.
class TestEntriesTest : public DiagHooksTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since Open below relies on what it sets up; TearDown runs
        // in the opposite order.
        DiagHooksTest::SetUp();
        // The recorder is global and would otherwise still hold the calls of the previous test.
        g_recorder = Recorder();
        node_ = Open(kBusOlviQ61);
        // A fatal assertion leaves SetUp at once, with node_ still null; TearDown checks for that
        // before it restores anything.
        ASSERT_NE(nullptr, node_);
        // The record behind the adapter's handle. Capabilities and adapter operations are changed
        // here, while the test hooks sit in the node's own table.
        record_ = _KepRegisteredRecord(node_->AdapterHandle);
        ASSERT_NE(nullptr, record_);
        savedOffloads_ = record_->ApiState.SupportedOffloads;
        // A copy of the whole table by value, because tests replace it with an empty one.
        savedHooks_ = node_->Functions;
        // Asked from the adapter rather than fixed in the tests, as several presets derive their
        // largest random size from it.
        ASSERT_EQ(KEP_SUCCESS, KepGetMaxPacketSize(node_->AdapterHandle, &maxPacket_));
    }
    void TearDown() override
    {
        // Still null when the adapter didn't open, and then there is nothing to put back or
        // release.
        if (node_ != nullptr) {
            // Capabilities and hooks are put back before the release, so the adapter is closed
            // with the family's own table and not with recording hooks or empty slots.
            record_->ApiState.SupportedOffloads = savedOffloads_;
            node_->Functions = savedHooks_;
            EXPECT_EQ(0u, BroxReleaseAdapter(node_));
        }
        // Last, so the adapter is released while the base fixture's environment still stands.
        DiagHooksTest::TearDown();
    }
    // The adapter's offload capabilities as the family would have set them.
    void SetOffloads(uint32_t Bits) { record_->ApiState.SupportedOffloads = Bits; }

    BROX_ADAPTER_NODE *node_ = nullptr;
    KEP_ADAPTER_STRUCTURE *record_ = nullptr;
    // Taken in SetUp before any test calls SetOffloads.
    uint32_t savedOffloads_ = 0;
    BROX_FUNCTION_TABLE savedHooks_ = {};
    // The largest packet the adapter reports, the base for rows whose MaxSize is zero or negative.
    uint32_t maxPacket_ = 0;
};

// ---- Feature entries ------------------------------------------------------------------

typedef KEP_STATUS (*FEATURE_ENTRY)(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, int32_t *);
// The common type of the Install instantiations. It lets a table row name its slot, although the
// slots themselves have different function types.
typedef void (*INSTALLER)(BROX_ADAPTER_NODE *);

// One feature test and the preset its hook must receive. The preset is compared as a whole record,
// so a 0 in a row is an expected value and not a gap.
struct FeatureRow {
    // The number given to BroxPerformDiagnosticTest; the entry next to it is the function called
    // directly for the same test.
    uint64_t TestId;
    FEATURE_ENTRY Entry;
    INSTALLER InstallHook;
    // Doubles as the capability set of the adapter in the main test: a row with 0 runs with no
    // capability bit at all, which keeps the checksum tests to a single pass.
    uint32_t Offloads;  // what the adapter needs; 0 none
    uint32_t MinSize;
    int32_t MaxSize;  // > 0 fixed; <= 0 the adapter's maximum plus this
    uint64_t PacketFormat;
    uint32_t EnableOffloads;
    uint64_t PacketsToSend;
    // Set on the two VLAN rows. It stands for four fields together: go on after a missing packet,
    // stop on hardware statistic and descriptor write-back errors, and an error threshold of 1.
    bool Robust;
    bool Broadcast;
    const char *Title;
    // Needed where the end line doesn't follow the pattern, as with the SCTP transmit test, whose
    // end line lacks the word "Test".
    const char *EndPrefix;  // null: the title and " Test ending"
};

// Turns a slot name into its installer, so a row can't pair a slot with a hook of the wrong
// signature.
#define HOOK(Member) &Install<&BROX_FUNCTION_TABLE::Member>

// The sizes show both forms of MaxSize: 1842 is taken as it is, 0 means the adapter's maximum and
// -4 means four bytes less. Row 29 needs two capability bits, 0xA000 being 0x8000 and 0x2000. Row
// 32 enables 0x4000000 although the bit it is given as a capability is 0x40000; that test accepts
// either.
const FeatureRow kFeatureRows[] = {
    {20, BroxTestTxChecksumOffload, HOOK(FuncTestTxChecksumOffload), 0, 64, -8, 0, 0x1, 15000, false, false,
     "TX Checksum Offload", nullptr},
    {21, BroxTestRxChecksumOffload, HOOK(FuncTestRxChecksumOffload), 0, 64, -8, 0xFF1F0001u, 0x10, 15000, false,
     false, "RX Checksum Offload", nullptr},
    {22, BroxTestVlan, HOOK(FuncTestVlan), 0, 64, -4, 0xFF020001u, 0, 0, true, false, "VLAN", nullptr},
    {66, BroxTestPortVlan, HOOK(FuncTestPortVlan), 0, 64, -4, 0xFF020001u, 0, 0, true, false, "Port VLAN", nullptr},
    {23, BroxTestQorvix, HOOK(FuncTestQorvix), 0, 64, 4096, 0xFF190001u, 0, 0, false, false, "Qorvix Suuport in HW",
     nullptr},
    {25, BroxTestDceArbiters, HOOK(FuncTestDceArbiters), 0, 64, 4096, 0xFF030001u, 0, 0, false, false,
     "DCE Arbiters", nullptr},
    {26, BroxTestMultipleRxQueues, HOOK(FuncTestMultipleRxQueues), 0, 64, 4096, 0xFF030001u, 0, 0, false, false,
     "Multiple RX Queues", nullptr},
    {24, BroxTestNfs, HOOK(FuncTestNfs), 0, 512, 4096, 0, 0, 0, false, false, "NFS Packet Inertification", nullptr},
    {27, BroxTestQuellbindOffload, HOOK(FuncTestQuellbindOffload), 0x4000, 64, 1842, 0xFF060001u, 0, 0, false,
     false, "MAC SEC Offload", nullptr},
    {28, BroxTestIpSecOffload, HOOK(FuncTestIpSecOffload), 0x8000, 91, 1842, 0, 0, 0, false, false, "IP SEC Offload",
     nullptr},
    {29, BroxTestIpSecTsoOffload, HOOK(FuncTestIpSecTsoOffload), 0xA000, 91, 1842, 0, 0, 0, false, false,
     "IP SEC TSO Offload", nullptr},
    {30, BroxTestTimeSyncOffload, HOOK(FuncTestTimeSyncOffload), 0x10000, 64, 1400, 0, 0x10000, 0, false, false,
     "Time Sync Offload", nullptr},
    {34, BroxTestBcnTx, HOOK(FuncTestBcnTx), 0x80000, 64, 1842, 0, 0x80000, 0, false, false, "BCN TX", nullptr},
    {39, BroxTestFcoeTxRxFeatures, HOOK(FuncTestFcoeTxRxFeatures), 0x800000, 64, 1008, 0, 0x800000, 0, false, true,
     "FCOE TX RX Features", nullptr},
    {32, BroxTestTupleOffload, HOOK(FuncTestTupleOffload), 0x40000, 74, 0, 0, 0x4000000, 0, false, false,
     "Tuple Offload", nullptr},
    {41, BroxTestRss, HOOK(FuncTestRssOffload), 0x1000000, 74, 0, 0, 0x1000000, 0, false, false, "RSS", nullptr},
    {45, BroxTestGorlanceOffload, HOOK(FuncTestGorlanceOffload), 0x2000000, 74, 0, 0, 0x2000000, 0, false, true,
     "Gorlance Offload", nullptr},
    {57, BroxTestNvgreFiltering, HOOK(FuncTestNvgreFiltering), 0, 74, 0, 0, 0, 0, false, true, "NVGRE Filtering",
     nullptr},
    {59, BroxTestVxlanFiltering, HOOK(FuncTestVxlanFiltering), 0, 74, 0, 0, 0, 0, false, true, "VXLAN Filtering",
     nullptr},
    {58, BroxTestNvgreOffload, HOOK(FuncTestNvgreOffload), 0, 64, 0, 0, 0, 15000, false, false, "NVGRE Offload",
     nullptr},
    {60, BroxTestVxlanOffload, HOOK(FuncTestVxlanOffload), 0, 64, 0, 0, 0, 15000, false, false, "VXLAN Offload",
     nullptr},
    {33, BroxTestSctpTxCrcOffload, HOOK(FuncTestSctpTxCrcOffload), 0x200000, 64, 1008, 0, 0x200000, 0, false, true,
     "SCTP TX CRC Offload", "SCTP TX CRC Offload ending"},
    {40, BroxTestSctpRxCrcOffload, HOOK(FuncTestSctpRxCrcOffload), 0x400000, 64, 1008, 0, 0x400000, 0, false, true,
     "SCTP RX CRC Offload", nullptr},
};

// Builds the full record a hook should get: the fields common to all feature tests first, then
// those of the row. Callers compare it byte for byte, so a new field set by an entry has to be
// added here as well.
BROX_TXRX_PARAMETERS ExpectedFeatureParameters(const FeatureRow &Row, uint32_t MaxPacket)
{
    // Zeroed as a whole, because fields that aren't named below must be zero in the entry's record
    // too.
    BROX_TXRX_PARAMETERS expected = {};
    expected.ClearStatsCounts = 1;
    expected.GenerateRandomPacketData = 1;
    expected.GenerateRandomPayloadData = 1;
    expected.GenerateRandomPacketSize = 1;
    expected.VerifyReceiveData = 1;
    expected.ConfirmEveryTransmit = 1;
    expected.PacketVerifyPercentage = 100;
    // The same fixed size in each preset, present even though random sizes are switched on and
    // bounded by the two limits below.
    expected.PacketSize = 1008;
    expected.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    expected.MinRandomPacketSize = Row.MinSize;
    // With a MaxSize of -8 and an adapter maximum of 9000 this gives 8992; 1842 stays 1842
    // whatever the maximum. The sign is turned before the cast, so the subtraction is done on
    // unsigned values.
    expected.MaxRandomPacketSize = Row.MaxSize > 0 ? uint32_t(Row.MaxSize) : MaxPacket - uint32_t(-Row.MaxSize);
    expected.PacketFormat = Row.PacketFormat;
    expected.EnableOffloads = Row.EnableOffloads;
    expected.PacketsToSend = Row.PacketsToSend;
    expected.AcceptBroadcastPackets = Row.Broadcast ? 1 : 0;
    if (Row.Robust) {
        expected.ContinueOnMissingPacket = 1;
        expected.StopOnHwStatError = 1;
        expected.StopOnDescWbError = 1;
        expected.HwStatErrorThreshold = 1;
    }
    return expected;
}

std::string EndLine(const char *Prefix, const char *Status)
{
    // Joins to, for example, "VLAN Test ending returning c86b7015 - Loopback failed" and a
    // newline. The caller passes code and text of the status as one string.
    return std::string(Prefix) + " returning " + Status + "\n";
}

// Tests 33 and 40 answer "not implemented" where the other feature tests answer "invalid
// parameter" or "not supported", so several expectations branch on this.
bool IsSctp(uint64_t TestId) { return TestId == 33 || TestId == 40; }

// An adapter that reports no maximum packet size: the random sizes keep to
// the minimum rather than wrapping below zero to a size past every buffer.
TEST_F(TestEntriesTest, AFeatureEntryOfAnAdapterWithoutAMaximumPacketSizeKeepsToTheMinimum)
{
    // The first row has a MaxSize of -8, which makes it fit for this case: 0 minus 8 in 32 bits
    // would be 4294967288.
    const FeatureRow &row = kFeatureRows[0];
    // Slot and stored size belong to the adapter's record, which TearDown doesn't restore, so both
    // are saved here.
    const auto refresh = record_->FunctionTable.GetMaxPacketSize;
    const uint32_t saved = record_->ApiState.MaxPacketSize;
    // Both sources are taken away, the operation that asks for the size and the value kept in the
    // record, so no maximum is left to subtract from.
    record_->FunctionTable.GetMaxPacketSize = nullptr;
    record_->ApiState.MaxPacketSize = 0;
    g_recorder = Recorder();
    g_recorder.Otherwise = BROX_STATUS_LOOPBACK_FAILED;
    node_->Functions = BROX_FUNCTION_TABLE{};
    row.InstallHook(node_);
    SetOffloads(row.Offloads);
    (void)BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, nullptr, nullptr, nullptr);
    // Put back before the first assertion: a failing ASSERT leaves the function, and the adapter
    // would be released with these two still cleared.
    record_->FunctionTable.GetMaxPacketSize = refresh;
    record_->ApiState.MaxPacketSize = saved;
    ASSERT_EQ(1u, g_recorder.Parameters.size());
    EXPECT_EQ(uint32_t(row.MinSize), g_recorder.Parameters[0].MinRandomPacketSize);
    // The upper limit meets the lower one, 64 for this row, so the random size has one possible
    // value.
    EXPECT_EQ(uint32_t(row.MinSize), g_recorder.Parameters[0].MaxRandomPacketSize);
}

// Runs each row three ways: with its hook through the dispatcher, without the hook directly, and
// with a null node.
TEST_F(TestEntriesTest, EachFeatureEntryHandsItsHookItsPresetOnceAndPrintsItsLines)
{
    for (const FeatureRow &row : kFeatureRows) {
        SCOPED_TRACE(row.Title);
        g_recorder = Recorder();
        // A failing answer does two jobs. It shows that the hook's status reaches the caller and
        // the end line unchanged, and it ends tests with several passes after the first, so one
        // call is expected in each row.
        g_recorder.Otherwise = BROX_STATUS_LOOPBACK_FAILED;
        // With the other slots empty, no hook of the family can run in place of the one under
        // test.
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        SetOffloads(row.Offloads);
        std::string text;
        KEP_STATUS status = 0;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            // Neither link settings nor a stop flag are given, yet the hook is expected to get a
            // flag, as checked below: the dispatcher path has to provide one.
            status = BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, nullptr, nullptr, nullptr);
            // The text is fetched while the capture is still alive; it is needed after the block
            // has ended it.
            text = Printed(capture.Text());
        }
        EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED, status);
        ASSERT_EQ(1u, g_recorder.Calls);
        // Checked fatally, because the comparisons that follow index the first record.
        ASSERT_EQ(1u, g_recorder.Parameters.size());
        const BROX_TXRX_PARAMETERS expected = ExpectedFeatureParameters(row, maxPacket_);
        // The whole record is compared at once, so an unexpected field fails too. The three checks
        // after it repeat single fields to make a failure readable.
        EXPECT_EQ(0, std::memcmp(&expected, &g_recorder.Parameters[0], sizeof expected));
        EXPECT_EQ(expected.MaxRandomPacketSize, g_recorder.Parameters[0].MaxRandomPacketSize);
        EXPECT_EQ(expected.PacketFormat, g_recorder.Parameters[0].PacketFormat);
        EXPECT_EQ(expected.EnableOffloads, g_recorder.Parameters[0].EnableOffloads);
        // TestProgress is 1 while the hook runs and 0 once the entry is done, also when the hook
        // fails.
        EXPECT_EQ(std::vector<int32_t>{1}, g_recorder.Progress);
        EXPECT_EQ(0, node_->TestProgress);
        EXPECT_NE(nullptr, g_recorder.StopFlag);
        // The begin line, a pass line for the multi-pass tests, the end line.
        const std::string begin = std::string("\n") + row.Title + " Test Beginning\n";
        // The title with its suffix is a temporary string whose c_str() stays valid until the full
        // expression ends; EndLine copies it into its result before that.
        const std::string end = EndLine(row.EndPrefix != nullptr ? row.EndPrefix
                                                                 : (std::string(row.Title) + " Test ending").c_str(),
                                        "c86b7015 - Loopback failed");
        EXPECT_EQ(0u, text.find(begin)) << text;
        // The last match must end exactly where the text ends, so nothing may be printed after the
        // end line.
        EXPECT_EQ(text.size() - end.size(), text.rfind(end)) << text;

        // Without its hook: "not implemented", with the same lines.
        node_->Functions = BROX_FUNCTION_TABLE{};
        // The entry is called directly this time, and so gets a flag of its own.
        int32_t stop = 0;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            // The capability bits of the row are still set, so it is the empty slot that leads to
            // this answer and not a missing offload.
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, row.Entry(node_, nullptr, &stop));
            text = Printed(capture.Text());
        }
        // Searched anywhere in the text, as only the presence of the end line with the other
        // status matters here.
        EXPECT_NE(std::string::npos,
                  text.find(EndLine(row.EndPrefix != nullptr ? row.EndPrefix
                                                            : (std::string(row.Title) + " Test ending").c_str(),
                                    "c86a0003 - Not Implemented")));
        // A null node: 1, or "not implemented" for the SCTP tests.
        EXPECT_EQ(IsSctp(row.TestId) ? KEP_STATUS_NOT_IMPLEMENTED : KEP_INVALID_PARAMETER,
                  row.Entry(nullptr, nullptr, &stop));
    }
}

// The reverse of the previous test: hook present, capability absent. Both the direct call and the
// dispatcher must refuse with the same status.
TEST_F(TestEntriesTest, AFeatureWithoutItsOffloadIsNotSupportedAndItsHookIsNotCalled)
{
    for (const FeatureRow &row : kFeatureRows) {
        // Rows that need no capability can't be refused for lack of one.
        if (row.Offloads == 0) {
            continue;
        }
        SCOPED_TRACE(row.Title);
        g_recorder = Recorder();
        node_->Functions = BROX_FUNCTION_TABLE{};
        // The hook is in place, so a count of 0 at the end means that the entry held back and not
        // that there was nothing to call.
        row.InstallHook(node_);
        // The tuple test takes either of its two offloads: both are gone.
        SetOffloads(row.TestId == 32 ? ~(0x4000000u | 0x40000u) : ~row.Offloads);
        int32_t stop = 0;
        // The SCTP tests answer "not implemented" instead.
        const KEP_STATUS expected = IsSctp(row.TestId) ? KEP_STATUS_NOT_IMPLEMENTED : BROX_STATUS_TEST_NOT_SUPPORTED;
        EXPECT_EQ(expected, row.Entry(node_, nullptr, &stop));
        EXPECT_EQ(expected, BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, nullptr, nullptr, nullptr));
        // Checked after both calls, so it covers the direct route and the dispatcher together.
        EXPECT_EQ(0u, g_recorder.Calls);
    }
    // The tuple test takes either of its two offloads.
    g_recorder = Recorder();
    // The recorder's default answer is success, so each call below passes as soon as the
    // capability check lets it through.
    Install<&BROX_FUNCTION_TABLE::FuncTestTupleOffload>(node_);
    for (uint32_t bits : {0x4000000u, 0x40000u}) {
        // One bit alone each time, which shows that neither of the two depends on the other.
        SetOffloads(bits);
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, BroxTestTupleOffload(node_, nullptr, &stop));
    }
    // One call for each of the two bits.
    EXPECT_EQ(2u, g_recorder.Calls);
    // The SCTP tests need the stop flag.
    SetOffloads(0x600000u);
    // The value set above joins 0x200000 and 0x400000, the capabilities of the transmit and the
    // receive test. The first call leaves out the flag alone, the second the node as well, and
    // both get the same answer.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxTestSctpTxCrcOffload(node_, nullptr, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxTestSctpRxCrcOffload(nullptr, nullptr, nullptr));
}

// ---- Passes by capability ---------------------------------------------------------

struct PassRow {
    const char *Name;
    FEATURE_ENTRY Entry;
    INSTALLER InstallHook;
    uint32_t Offloads;
    // One status per pass, in order; passes beyond the list succeed. An empty list therefore means
    // that all passes succeed.
    std::vector<KEP_STATUS> Answers;
    KEP_STATUS Result;
    // Its length is also the expected number of passes, which is how a row states that a failure
    // ended the test early.
    std::vector<uint32_t> EnableOffloads;  // of each pass the hook saw
    std::vector<uint64_t> PacketFormats;   // empty: not looked at
    uint64_t PacketsToSend;                // 0: not looked at
    // May be shorter than the list of passes: the SCTP transmit row with three passes expects two
    // lines.
    std::vector<std::string> Lines;        // the pass lines, in order
};

// Calls the entries with different capability sets and compares passes, packet counts and printed
// lines. A pass that fails must be the last one the hook sees, and its status is the result.
TEST_F(TestEntriesTest, TheOffloadCapabilitiesGiveThePassesAndAFailingPassEndsThem)
{
    // Shared by the rows both as an answer of the hook and as the expected result, to show that
    // the status isn't replaced on the way.
    const KEP_STATUS fail = BROX_STATUS_LOOPBACK_FAILED;
    // The checksum rows show that extra passes need CTSL3: CTSL2 with SIA gives one pass of 15000
    // packets, all three bits give four passes of 3500. The RSS test adds a pass for each bit it
    // finds, 0x1000000 with SIA becoming 0x41000000. SCTP transmit falls back to one pass without
    // SIA, while SCTP receive and transmit with CTSL2 and SIA run three.
    const std::vector<PassRow> rows = {
        {"tx checksum, no CTSL3", BroxTestTxChecksumOffload, HOOK(FuncTestTxChecksumOffload), kCtsl2 | kSia, {}, 0,
         {0x1}, {}, 15000, {"Testing IPV4/TCP/UDP TX checksum offload.....\n"}},
        {"tx checksum, four passes", BroxTestTxChecksumOffload, HOOK(FuncTestTxChecksumOffload),
         kCtsl2 | kCtsl3 | kSia, {}, 0, {0x1, kCtsl2, kCtsl3, kSia}, {}, 3500,
         {"Testing IPV4/TCP/UDP TX checksum offload.....\n", "Testing CTSL2 IPV4/TCP/UDP TX checksum offload.....\n",
          "Testing CTSL3 IPV4/TCP/UDP TX checksum offload.....\n",
          "Testing SIA IPV4/TCP/UDP TX checksum offload.....\n"}},
        {"tx checksum, second pass fails", BroxTestTxChecksumOffload, HOOK(FuncTestTxChecksumOffload),
         kCtsl2 | kCtsl3 | kSia, {0, fail}, fail, {0x1, kCtsl2}, {}, 3500,
         {"Testing IPV4/TCP/UDP TX checksum offload.....\n",
          "Testing CTSL2 IPV4/TCP/UDP TX checksum offload.....\n"}},
        {"rx checksum, four passes", BroxTestRxChecksumOffload, HOOK(FuncTestRxChecksumOffload),
         kCtsl2 | kCtsl3 | kSia, {}, 0, {0x10, kCtsl2, kCtsl3, kSia},
         {0xFF1F0001u, 0xFF2D0001u, 0xFF2E0001u, 0xFF2F0001u}, 3500,
         {"Testing IPV4 RX checksum offload.....\n", "Testing CTSL2 IPV4 RX checksum offload.....\n",
          "Testing CTSL3 IPV4 RX checksum offload.....\n", "Testing SIA IPV4 RX checksum offload.....\n"}},
        {"rx checksum, first pass fails", BroxTestRxChecksumOffload, HOOK(FuncTestRxChecksumOffload),
         kCtsl2 | kCtsl3 | kSia, {fail}, fail, {0x10}, {0xFF1F0001u}, 3500,
         {"Testing IPV4 RX checksum offload.....\n"}},
        {"rss plain, CTSL2 and SIA", BroxTestRss, HOOK(FuncTestRssOffload), 0x1000000u | kCtsl2 | kSia, {}, 0,
         {0x1000000u, 0x11000000u, 0x41000000u}, {}, 0,
         {"Testing RSS offload.....\n", "Testing CTSL2 RSS offload.....\n", "Testing SIA RSS offload.....\n"}},
        {"rss plain only", BroxTestRss, HOOK(FuncTestRssOffload), 0x1000000u, {}, 0, {0x1000000u}, {}, 0,
         {"Testing RSS offload.....\n"}},
        {"rss, CTSL3 pass fails", BroxTestRss, HOOK(FuncTestRssOffload), 0x1000000u | kCtsl3 | kSia, {0, fail}, fail,
         {0x1000000u, 0x21000000u}, {}, 0, {"Testing RSS offload.....\n", "Testing CTSL3 RSS offload.....\n"}},
        {"sctp rx, three passes", BroxTestSctpRxCrcOffload, HOOK(FuncTestSctpRxCrcOffload),
         0x400000u | kCtsl2 | kSia, {}, 0, {0x400000u, 0x10400000u, 0x40400000u}, {}, 0,
         {"Testing SCTP IPV4 RX checksum offload.....\n", "Testing CTSL2 SCTP IPV4 RX checksum offload.....\n",
          "Testing SIA SCTP IPV4 RX checksum offload.....\n"}},
        {"sctp tx, three passes, two lines", BroxTestSctpTxCrcOffload, HOOK(FuncTestSctpTxCrcOffload),
         0x200000u | kCtsl2 | kSia, {}, 0, {0x200000u, 0x10200000u, 0x40200000u}, {}, 0,
         {"Testing SCTP IPV4 Tx checksum offload.....\n", "Testing CTSL2 SCTP IPV4 Tx checksum offload.....\n"}},
        {"sctp tx, without SIA one pass", BroxTestSctpTxCrcOffload, HOOK(FuncTestSctpTxCrcOffload),
         0x200000u | kCtsl2, {}, 0, {0x200000u}, {}, 0, {"Testing SCTP IPV4 Tx checksum offload.....\n"}},
    };
    for (const PassRow &row : rows) {
        SCOPED_TRACE(row.Name);
        g_recorder = Recorder();
        // Otherwise stays at success, so a pass run in excess wouldn't fail by itself; the count
        // of records below is what catches it.
        g_recorder.Answers = row.Answers;
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        SetOffloads(row.Offloads);
        int32_t stop = 0;
        std::string text;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            EXPECT_EQ(row.Result, row.Entry(node_, nullptr, &stop));
            text = Printed(capture.Text());
        }
        // Has to hold before the loop, which uses the same index for the expected passes and the
        // recorded ones.
        ASSERT_EQ(row.EnableOffloads.size(), g_recorder.Parameters.size());
        for (size_t pass = 0; pass < row.EnableOffloads.size(); pass++) {
            SCOPED_TRACE(pass);
            EXPECT_EQ(row.EnableOffloads[pass], g_recorder.Parameters[pass].EnableOffloads);
            // PacketFormats is given for the receive checksum rows alone; indexing the empty list
            // of another row would read past its end.
            if (!row.PacketFormats.empty()) {
                EXPECT_EQ(row.PacketFormats[pass], g_recorder.Parameters[pass].PacketFormat);
            }
            if (row.PacketsToSend != 0) {
                EXPECT_EQ(row.PacketsToSend, g_recorder.Parameters[pass].PacketsToSend);
            }
        }
        // The pass lines stand between the begin and the end line, in order.
        size_t at = text.find(" Test Beginning\n");
        // An offset of npos would make the arithmetic on the next line meaningless.
        ASSERT_NE(std::string::npos, at);
        // Moves from the begin line to the start of the line after it. In "\nRSS Test
        // Beginning\nTesting" the match is at 4 and its newline at 19, so the pass lines start at
        // 20.
        at = text.find('\n', at + 1) + 1;
        std::string lines;
        for (const std::string &line : row.Lines) {
            lines += line;
        }
        // Compares one joined block of the same length, so the order of the lines and anything
        // printed between them count as well.
        EXPECT_EQ(lines, text.substr(at, lines.size()));
        EXPECT_NE(std::string::npos, text.find(" returning ", at + lines.size()));
        // No further pass line may follow. This is what shows in the log that a failed pass was
        // the last, or that a pass prints no line of its own.
        EXPECT_EQ(std::string::npos, text.find("Testing ", at + lines.size()));
    }
}

// The mode is read through the adapter's handle and not from the recorder, so it is the state left
// on the adapter that is checked.
TEST_F(TestEntriesTest, TheTxChecksumAndTunnelOffloadTestsLeaveTheOffloadModeAsTheyFoundIt)
{
    const uint32_t mode = KepGetOffloadMode(node_->AdapterHandle);
    // All capability bits are on, so the checksum test goes through its extra passes as well
    // before the mode is compared.
    SetOffloads(0xFFFFFFFFu);
    const struct {
        FEATURE_ENTRY Entry;
        INSTALLER InstallHook;
    } rows[] = {{BroxTestTxChecksumOffload, HOOK(FuncTestTxChecksumOffload)},
                {BroxTestNvgreOffload, HOOK(FuncTestNvgreOffload)},
                {BroxTestVxlanOffload, HOOK(FuncTestVxlanOffload)}};
    for (const auto &row : rows) {
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, row.Entry(node_, nullptr, &stop));
        // Checked after each entry against the mode read at the start, so a change by one test is
        // reported for that test.
        EXPECT_EQ(mode, KepGetOffloadMode(node_->AdapterHandle));
    }
}

TEST_F(TestEntriesTest, TheRscAndTupleTestsLoopTheDefaultLinkWithoutCallerSettings)
{
    // An arbitrary mode that can be recognised in the settings the hook receives.
    node_->PreferredLoopbackMode = 5;
    // 0x20000 is the bit the RSC test asks for and 0x4000000 one of the two that let the tuple
    // test run.
    SetOffloads(0x20000u | 0x4000000u);
    KEP_LINK_SETTINGS defaults = {};
    // The expected settings are the adapter's own defaults with just the loopback mode replaced,
    // the way the entries should build them when the caller brings none.
    ASSERT_EQ(KEP_SUCCESS, _BroxGetDefaultLinkSettings(node_, &defaults));
    defaults.LoopbackMode = 5;
    // Both hooks are added to the family's table, which isn't cleared here, so the rest of the
    // node's functions stay available.
    Install<&BROX_FUNCTION_TABLE::FuncTestRscOffload>(node_);
    Install<&BROX_FUNCTION_TABLE::FuncTestTupleOffload>(node_);
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxTestRscOffload(node_, nullptr, &stop));
    EXPECT_EQ(KEP_SUCCESS, BroxTestTupleOffload(node_, nullptr, &stop));
    // Settings from the caller must win over the node's preferred mode: 9 has to arrive, not 5.
    KEP_LINK_SETTINGS given = {};
    given.LoopbackMode = 9;
    EXPECT_EQ(KEP_SUCCESS, BroxTestRscOffload(node_, &given, &stop));
    ASSERT_EQ(3u, g_recorder.LinkSettings.size());
    // Elements 0 and 1 belong to the RSC and the tuple call without settings, element 2 to the RSC
    // call with them.
    EXPECT_EQ(0, std::memcmp(&defaults, &g_recorder.LinkSettings[0], sizeof defaults));
    EXPECT_EQ(0, std::memcmp(&defaults, &g_recorder.LinkSettings[1], sizeof defaults));
    EXPECT_EQ(9u, g_recorder.LinkSettings[2].LoopbackMode);

    // The RSC preset differs from the feature presets above: a fixed size of 1800, no random size
    // and DontResetAdapter set. Fields not named, such as the packet count, must be zero.
    BROX_TXRX_PARAMETERS rsc = {};
    rsc.PacketSize = 1800;
    rsc.PacketFormat = 0xFF060001u;
    rsc.EnableOffloads = 0x20000u;
    rsc.HwStatErrorThreshold = 1;
    rsc.ClearStatsCounts = 1;
    rsc.StopOnDescWbError = 1;
    rsc.ConfirmEveryTransmit = 1;
    rsc.DontResetAdapter = 1;
    rsc.ContinueOnMissingPacket = 1;
    rsc.GenerateRandomPacketData = 1;
    rsc.GenerateRandomPayloadData = 1;
    rsc.StopOnHwStatError = 1;
    // The segmented packets take the builder's default headers.
    rsc.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    EXPECT_EQ(0, std::memcmp(&rsc, &g_recorder.Parameters[0], sizeof rsc));
    SetOffloads(0);
    // With the capability gone the entry refuses, and the count stays at the three calls made
    // before.
    EXPECT_EQ(BROX_STATUS_TEST_NOT_SUPPORTED, BroxTestRscOffload(node_, nullptr, &stop));
    EXPECT_EQ(3u, g_recorder.Calls);
}

// ---- Self-tests -------------------------------------------------------------------

struct SelfTestRow {
    // Passed to the dispatcher, and for tests 51 to 54 also the first value their shared hook must
    // receive.
    uint64_t TestId;
    INSTALLER InstallHook;
    // May hold more than one line, as with the register test, which also announces the reset.
    const char *Begin;
    const char *EndPrefix;
    // True where a failing adapter reset keeps the hook from being called. It is false for the TDR
    // test, which carries on after such a failure.
    bool Resets;
    // Whether TestProgress is 1 while the hook runs; the entries with false leave it at 0.
    bool Progress;
};

// The texts are compared byte for byte, so small differences count: test 55 begins without a blank
// line, and tests 49 and 50 write "beginning" in lower case. Tests 51 to 54 share the slot
// FuncTestQav and differ in the value handed to it.
const SelfTestRow kSelfTestRows[] = {
    {1, HOOK(FuncTestEeprom), "\nEEPROM Test Beginning\n", "EEPROM Test ending", true, true},
    {2, HOOK(FuncTestFifo), "\nFIFO Test Beginning\n", "FIFO Test ending", true, true},
    {3, HOOK(FuncTestRegisters), "\nRegister Test Beginning\nResetting adapter to put it into a known state\n",
     "Register Test ending", true, true},
    {4, HOOK(FuncTestInterrupt), "\nInterrupt Test Beginning\n", "Interrupt Test ending", false, true},
    {44, HOOK(FuncTestMsixInterrupts), "\nMSIx Interrupt Test Beginning\n", "MSIx Interrupt Test ending", false,
     true},
    {15, HOOK(FuncTestModem), "\nTest for Modem Beginning\n", "Test for Modem ending", true, true},
    {16, HOOK(FuncTestXrq), "\nXRQ Test Beginning\n", "XRQ Test ending", false, false},
    {49, HOOK(FuncTestShadowRam), "\nShadow RAM Test beginning\n", "Shadow RAM test ending", true, true},
    {50, HOOK(FuncTestDmac), "\nDMAC Test beginning\n", "DMAC test", true, true},
    {51, HOOK(FuncTestQav), "\nQAV transmission with stream reservation for 1 queue test beginning\n",
     "QAV transmission with stream reservation for 1 queue", true, true},
    {52, HOOK(FuncTestQav), "\nQAV transmission with straem reservation for 2 queues test beginning\n",
     "QAV transmission with straem reservation for 2 queues", true, true},
    {53, HOOK(FuncTestQav), "\nTransmission with mixed queues modes - Legacy and QAV - test beginning\n",
     "Transmission with mixed queues modes - Legacy and QAV - ", true, true},
    {54, HOOK(FuncTestQav), "\nQAV transmission with packets fetched in constant intervals\n",
     "QAV transmission with packets fetched in constant intervals", true, true},
    {55, HOOK(FuncTestFlashSecurity), "FLASH Security test beginning\n", "FLASH Security test", false, true},
    {42, HOOK(FuncTestPhyPowerDown), "\nPHY Power Down Test Beginning\n", "PHY Power Down Test ending", false, false},
    {43, HOOK(FuncTestLinkDisconnect), "\nLink Disconnect Test Beginning\n", "Link Disconnect Test ending", false,
     false},
    {38, HOOK(FuncTestIov), "\nIOV Test Beginning\n", "IOV Test ending", false, false},
    {48, HOOK(FuncTestEee), "\nEEE Test Beginning\n", "EEE Test ending", false, false},
    {61, HOOK(FuncTestPushMode), "\nPush Mode Test Beginning\n", "Push Mode Test ending", false, false},
    {62, HOOK(FuncTestPeBasic), "\nPreconfigured PE Basic Test Beginning\n", "Preconfigured PE Basic Test ending",
     false, false},
    {64, HOOK(FuncTestAutoload), "\nAutoload Test Beginning\n", "Autoload Test ending", false, false},
    {31, HOOK(FuncTestRxFilters), "\nPreconfigured RX Filter Test Beginning\n", "Preconfigured RX Filter Test ending",
     false, false},
    {13, HOOK(FuncTestTdr), "\nTDR Test Beginning\n", "TDR Test ending", false, true},
};

TEST_F(TestEntriesTest, EachSelfTestFramesItsHookAndPassesItsStatusThrough)
{
    for (const SelfTestRow &row : kSelfTestRows) {
        SCOPED_TRACE(row.TestId);
        g_recorder = Recorder();
        g_recorder.Otherwise = BROX_STATUS_LOOPBACK_FAILED;
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        std::string text;
        // The flag goes in already set, yet each hook is expected to run once. Row 31 shows the
        // difference to a direct call: BroxPreconfiguredRxFilterTest refuses a flag that is 1.
        int32_t stop = 1;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED,
                      BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, &stop, nullptr, nullptr));
            text = Printed(capture.Text());
        }
        EXPECT_EQ(1u, g_recorder.Calls);
        // Expects exactly one element, so this also confirms a single call.
        EXPECT_EQ(std::vector<int32_t>{row.Progress ? 1 : 0}, g_recorder.Progress);
        EXPECT_EQ(0, node_->TestProgress);
        EXPECT_EQ(0u, text.find(row.Begin)) << text;
        const std::string end = EndLine(row.EndPrefix, "c86b7015 - Loopback failed");
        // The end line must close the text, with the hook's failure spelled out in it.
        EXPECT_EQ(text.size() - end.size(), text.rfind(end)) << text;
        if (row.TestId >= 51 && row.TestId <= 54) {
            // The QAV hook is told which of the four tests runs, and the value 0.
            EXPECT_EQ((std::vector<uint32_t>{uint32_t(row.TestId), 0}), g_recorder.Values);
        }
        // The link disconnect hook receives a single plain value, 1.
        if (row.TestId == 43) {
            EXPECT_EQ(std::vector<uint32_t>{1}, g_recorder.Values);
        }
    }
}

// Makes the adapter's reset fail and expects the tests that depend on it to stop before their
// hook.
TEST_F(TestEntriesTest, ASelfTestWhoseAdapterCannotBeResetDoesNotCallItsHook)
{
    // This slot is in the record's FunctionTable, which TearDown leaves alone, so it is saved and
    // put back here.
    KEP_ADAPTER_OPERATION saved = record_->FunctionTable.ResetAdapter;
    // A lambda without captures converts to the plain function pointer of the slot. Clearing
    // node_->Functions in the loop doesn't touch it, since the record has a table of its own.
    record_->FunctionTable.ResetAdapter = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    for (const SelfTestRow &row : kSelfTestRows) {
        if (!row.Resets) {
            continue;
        }
        SCOPED_TRACE(row.TestId);
        g_recorder = Recorder();
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        std::string text;
        // The DMAC test answers 1 for it, the others "adapter not ready".
        const KEP_STATUS expected = row.TestId == 50 ? KEP_INVALID_PARAMETER : BROX_STATUS_ADAPTER_NOT_READY;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            // A reset that fails with "not implemented" isn't passed on as such; the caller sees
            // the status chosen by the test.
            EXPECT_EQ(expected, BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, nullptr, nullptr, nullptr));
            text = Printed(capture.Text());
        }
        EXPECT_EQ(0u, g_recorder.Calls);
        // The frame is still completed: even a test that stops at the reset prints its end line.
        EXPECT_NE(std::string::npos, text.find(std::string(row.EndPrefix) + " returning "));
    }
    // The TDR test goes on without the reset.
    g_recorder = Recorder();
    // The failing reset is still in place here, so success with one call shows that the result of
    // the reset doesn't decide this test.
    Install<&BROX_FUNCTION_TABLE::FuncTestTdr>(node_);
    EXPECT_EQ(KEP_SUCCESS, BroxTestTdr(node_, nullptr, nullptr));
    EXPECT_EQ(1u, g_recorder.Calls);
    record_->FunctionTable.ResetAdapter = saved;
}

TEST_F(TestEntriesTest, TdrFlashAndAlarmTestsWithoutTheirHooks)
{
    std::string text;
    {
        DebugCapture capture(0x900000u);
        // The family's table is in use unchanged, so this relies on the simulated adapter having
        // no TDR hook.
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxTestTdr(node_, nullptr, nullptr));
        text = Printed(capture.Text());
    }
    EXPECT_NE(std::string::npos, text.find("TDR not supported by this adapter\n"));
    // An adapter with neither alarm hook passes; a failing alarm hook stops
    // before the overheating hook.
    EXPECT_EQ(KEP_SUCCESS, BroxTestHwAlarms(node_));
    // The second of the two alarm hooks on its own, with the first slot still empty.
    Install<&BROX_FUNCTION_TABLE::FuncTestOverheatingAlarm>(node_);
    // The first answer must be turned into success, as a missing alarm test is no failure; the
    // second is a real failure and must come through.
    g_recorder.Answers = {KEP_STATUS_NOT_IMPLEMENTED, BROX_STATUS_LOOPBACK_FAILED};
    EXPECT_EQ(KEP_SUCCESS, BroxTestHwAlarms(node_));
    EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED, BroxTestHwAlarms(node_));
    // Now both slots are filled. One call in total means the overheating hook wasn't reached after
    // the first hook failed.
    Install<&BROX_FUNCTION_TABLE::FuncTestHwAlarm>(node_);
    g_recorder = Recorder();
    g_recorder.Answers = {BROX_STATUS_FLASH_TEST_FAILED};
    EXPECT_EQ(BROX_STATUS_FLASH_TEST_FAILED, BroxTestHwAlarms(node_));
    EXPECT_EQ(1u, g_recorder.Calls);
    // Arguments are checked before any hook: a null node for the alarm and EEPROM tests, a null
    // stop flag for the IOV test.
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestHwAlarms(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestIov(node_, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestEeprom(nullptr));
}

// ---- Loopback entries -------------------------------------------------------------

TEST_F(TestEntriesTest, LoopbackEntriesCheckTheirArgumentsAndJudgeTheVerification)
{
    std::string text;
    BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        // The node is valid and the stop flag is null, so the message in the log must be the one
        // about the event.
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestLoopback(node_, nullptr, 0, nullptr, nullptr, parameters));
        text = Printed(capture.Text());
    }
    // The whole text is compared, which shows that a refused call prints its begin line and the
    // reason but no end line.
    EXPECT_EQ("\nLoopback Test Beginning\nInvalid parameter: Event is NULL\n", text);
    int32_t stop = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestMacLoopback(nullptr, nullptr, 0, nullptr, &stop, parameters));
    // The flag went in as 1 and comes back as 0, although the call was refused for its null node.
    EXPECT_EQ(0, stop);

    // The hook answers 0 but left three verification errors.
    Install<&BROX_FUNCTION_TABLE::FuncTestMacLoopback>(node_);
    // Hit writes this number into the node's statistics on each call while returning success, so
    // the entry has to look at the counter to notice.
    g_recorder.VerificationErrors = 3;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        // Three errors turn the hook's success into a validation failure, because the preset asks
        // for the received data to be verified.
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
                  BroxTestMacLoopback(node_, nullptr, 0, nullptr, &stop, parameters));
        text = Printed(capture.Text());
    }
    EXPECT_NE(std::string::npos,
              text.find("MAC Loopback Test ending returning 486b701a - Packet failed validation\n"));
    parameters.VerifyReceiveData = 0;
    // The counter is still left at 3, but without VerifyReceiveData the entry doesn't judge by it.
    EXPECT_EQ(KEP_SUCCESS, BroxTestMacLoopback(node_, nullptr, 0, nullptr, &stop, parameters));
    // One element for each of the two runs above; the refused calls never got to the hook.
    EXPECT_EQ((std::vector<int32_t>{1, 1}), g_recorder.Progress);

    // The loopback hook is told the loop: the settings' or the node's own.
    g_recorder = Recorder();
    Install<&BROX_FUNCTION_TABLE::FuncTestLoopback>(node_);
    // Differs from the 7 in the settings below, so the recorded value shows which source was used.
    node_->PreferredLoopbackMode = 4;
    KEP_LINK_SETTINGS settings = {};
    settings.LoopbackMode = 7;
    EXPECT_EQ(KEP_SUCCESS, BroxTestLoopback(node_, nullptr, 0, nullptr, &stop, parameters));
    EXPECT_EQ(KEP_SUCCESS, BroxTestLoopback(node_, &settings, 0, nullptr, &stop, parameters));
    // 4 comes from the node, as the first call had no settings, and 7 from the settings of the
    // second. The payload size isn't in the list because it matches no recording overload.
    EXPECT_EQ((std::vector<uint32_t>{4, 7}), g_recorder.Values);

    // The PHY loopback hook does not reset again.
    g_recorder = Recorder();
    Install<&BROX_FUNCTION_TABLE::FuncTestPhyLoopback>(node_);
    // Cleared explicitly, so a 1 in the hook's record can only have been set on the way to it.
    parameters.DontResetAdapter = 0;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxTestPhyLoopback(node_, nullptr, 0, nullptr, &stop, parameters));
        text = Printed(capture.Text());
    }
    ASSERT_EQ(1u, g_recorder.Parameters.size());
    // The entry hands on a changed copy of the caller's parameters.
    EXPECT_EQ(1, g_recorder.Parameters[0].DontResetAdapter);
    EXPECT_NE(std::string::npos, text.find("PHY Loopback Test ending returning 00000000 - "));
}

// Covers the MAC, switch and PCS PHY variants, which share one pattern: announce, run the generic
// preset through the matching loopback entry, print the result.
TEST_F(TestEntriesTest, PreconfiguredLoopbackTestsRunTheGenericPresetAndDoNotStartWhenStopped)
{
    const struct {
        uint64_t TestId;
        KEP_STATUS (*Entry)(BROX_ADAPTER_NODE *, int32_t *);
        INSTALLER InstallHook;
        // Holds the outer begin line, the note on the generic form and the begin line of the inner
        // loopback test, which shows that the preconfigured test goes through the ordinary entry.
        const char *Lines;
        const char *EndPrefix;
    } rows[] = {
        {5, BroxPreconfiguredMacLoopbackTest, HOOK(FuncTestMacLoopback),
         "\nPreconfigured MAC Loopback Test Beginning\nUsing generic preconfigured MAC loopback\n"
         "\nMAC Loopback Test Beginning\n",
         "Preconfigured MAC Loopback Test ending"},
        {56, BroxPreconfiguredSwitchLoopbackTest, HOOK(FuncTestSwitchLoopback),
         "\nPreconfigured Switch Loopback Test Beginning\nUsing generic preconfigured Switch loopback\n"
         "\nSwitch Loopback Test Beginning\n",
         "Preconfigured Switch Loopback Test ending"},
        {65, BroxPreconfiguredPcsPhyLoopbackTest, HOOK(FuncTestPcsPhyLoopback),
         "\nPreconfigured PCS PHY Loopback Test Beginning\nUsing generic preconfigured PHY PCS loopback\n"
         "\nPCS PHY Loopback Test Beginning\n",
         "Preconfigured PCS PHY Loopback Test ending"},
    };
    const BROX_TXRX_PARAMETERS preset = BroxGenericLoopbackPreset();
    // Fixed numbers for the preset, since the rows below compare the hook's record with the preset
    // itself and wouldn't notice a change in it.
    EXPECT_EQ(50000u, preset.PacketsToSend);
    EXPECT_EQ(100u, preset.MinRandomPacketSize);
    EXPECT_EQ(1024u, preset.MaxRandomPacketSize);
    EXPECT_EQ(0xFF020001u, preset.PacketFormat);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.TestId);
        g_recorder = Recorder();
        node_->Functions = BROX_FUNCTION_TABLE{};
        row.InstallHook(node_);
        std::string text;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, row.TestId, nullptr, nullptr, nullptr));
            text = Printed(capture.Text());
        }
        EXPECT_EQ(0u, text.find(row.Lines)) << text;
        EXPECT_NE(std::string::npos, text.find(std::string(row.EndPrefix) + " returning 00000000 - "));
        ASSERT_EQ(1u, g_recorder.Parameters.size());
        // The preset must arrive unchanged, so these entries may not adjust any field on the way.
        EXPECT_EQ(0, std::memcmp(&preset, &g_recorder.Parameters[0], sizeof preset));

        // Asked to stop before it starts: 1, and nothing runs.
        int32_t stop = 1;
        // The direct entry treats a flag that is already set like a missing one: both give the
        // invalid parameter status, and the count checked below stays at 1.
        EXPECT_EQ(KEP_INVALID_PARAMETER, row.Entry(node_, &stop));
        EXPECT_EQ(KEP_INVALID_PARAMETER, row.Entry(node_, nullptr));
        EXPECT_EQ(1u, g_recorder.Calls);
    }
    // The family's own preconfigured loopback goes first unless it is not
    // implemented.
    g_recorder = Recorder();
    node_->Functions = BROX_FUNCTION_TABLE{};
    Install<&BROX_FUNCTION_TABLE::FuncPreconfiguredLoopback>(node_);
    Install<&BROX_FUNCTION_TABLE::FuncTestMacLoopback>(node_);
    // The first answer fails the family's form and ends the test with that status. The second says
    // it isn't implemented, so the generic MAC loopback runs and gets the default success.
    g_recorder.Answers = {BROX_STATUS_LOOPBACK_FAILED, KEP_STATUS_NOT_IMPLEMENTED};
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED, BroxPreconfiguredMacLoopbackTest(node_, &stop));
    EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredMacLoopbackTest(node_, &stop));
    // One call for the first run and two for the second, the family's form and then the generic
    // one.
    EXPECT_EQ(3u, g_recorder.Calls);
    // Both elements come from the family's hook, which is told 0 for MAC; the PHY variant passes
    // 1. The MAC loopback hook adds nothing to this list.
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), g_recorder.Values);
    // A preconfigured filter test stopped on entry does not start either.
    Install<&BROX_FUNCTION_TABLE::FuncTestRxFilters>(node_);
    // The hook is installed and would add a fourth call if the filter test started.
    stop = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredRxFilterTest(node_, &stop));
    EXPECT_EQ(3u, g_recorder.Calls);
}

TEST_F(TestEntriesTest, ThePhyLoopbackTestLoopsThroughTheTransceiverOffCopperAndTheLoopbackTestGoesByMode)
{
    // Without the family's own preconfigured loopback, the generic form runs.
    node_->Functions.FuncPreconfiguredLoopback = nullptr;
    // PHY and transceiver hooks are both present, so the choice between them is the entry's and
    // the log tells which was taken.
    Install<&BROX_FUNCTION_TABLE::FuncTestPhyLoopback>(node_);
    Install<&BROX_FUNCTION_TABLE::FuncTestTcvrLoopback>(node_);
    std::string text;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, 6, nullptr, nullptr, nullptr));
        text = Printed(capture.Text());
    }
    // The Q61 port is copper: the PHY loops.
    EXPECT_EQ(0u, text.find("\nPreconfigured PHY Loopback Test Beginning\nUsing generic preconfigured PHY loopback\n"
                            "\nPHY Loopback Test Beginning\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("Preconfigured PHY Loopback Test ending returning 00000000 - "));
    EXPECT_EQ(1u, g_recorder.Calls);
    // The family's own form is asked first, for the PHY.
    Install<&BROX_FUNCTION_TABLE::FuncPreconfiguredLoopback>(node_);
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredPhyLoopbackTest(node_, &stop));
    // The family's hook gets 1 for the PHY. It answers with success, so the generic loopback isn't
    // run after it and the total is 2.
    EXPECT_EQ(std::vector<uint32_t>{1}, g_recorder.Values);
    EXPECT_EQ(2u, g_recorder.Calls);
    // Removed again, or it would take over the PHY test further down.
    node_->Functions.FuncPreconfiguredLoopback = nullptr;

    // The loopback test by the node's loopback mode.
    Install<&BROX_FUNCTION_TABLE::FuncTestSwitchLoopback>(node_);
    // Mode 6 leads to the switch loopback; the log must open with the announcement and the
    // preconfigured switch test.
    node_->PreferredLoopbackMode = 6;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, 17, nullptr, nullptr, nullptr));
        text = Printed(capture.Text());
    }
    EXPECT_EQ(0u, text.find("And here comes the Switch loopback test...\n"
                            "\nPreconfigured Switch Loopback Test Beginning\n"))
        << text;
    // Mode 3 leads to the PHY loopback.
    node_->PreferredLoopbackMode = 3;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredLoopbackTest(node_, &stop));
        text = Printed(capture.Text());
    }
    EXPECT_EQ(0u, text.find("\nPreconfigured PHY Loopback Test Beginning\n")) << text;
    // The total so far: the generic PHY run, the family's form, the switch run and this PHY run.
    EXPECT_EQ(4u, g_recorder.Calls);
    // Another mode on an adapter without MAC loopback in its list.
    node_->PreferredLoopbackMode = 1;
    // Lists test 1 alone. Mode 1 is neither the switch nor the PHY case, and MAC loopback, test 5,
    // isn't offered, so nothing is left to run.
    node_->Functions.FuncGetSupportedTests = [](BROX_ADAPTER_NODE *, uint32_t *Count, uint32_t *Ids) -> KEP_STATUS {
        Ids[0] = 1;
        *Count = 1;
        return KEP_SUCCESS;
    };
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxPreconfiguredLoopbackTest(node_, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredLoopbackTest(nullptr, &stop));
    EXPECT_EQ(4u, g_recorder.Calls);
}

// Based on the plain fixture because it opens a different adapter, so it has to reset the
// recorder, restore the hooks and release the node itself.
TEST_F(DiagHooksTest, ThePhyLoopbackTestOnAFibrePortLoopsThroughTheTransceiver)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
    ASSERT_NE(nullptr, node);
    g_recorder = Recorder();
    // Kept so that the adapter can be released with the table it was opened with.
    const BROX_FUNCTION_TABLE saved = node->Functions;
    Install<&BROX_FUNCTION_TABLE::FuncTestTcvrLoopback>(node);
    node->Functions.FuncPreconfiguredLoopback = nullptr;
    // With the PHY slot empty as well, success can come from the transceiver hook alone.
    node->Functions.FuncTestPhyLoopback = nullptr;
    std::string text;
    int32_t stop = 0;
    {
        DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_ENTRY);
        EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredPhyLoopbackTest(node, &stop));
        text = Printed(capture.Text());
    }
    EXPECT_EQ(1u, g_recorder.Calls);
    EXPECT_NE(std::string::npos, text.find("\nTCVR Loopback Test Beginning\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Calling BroxFuncTestTcvrLoopback\n"));
    // This entry closes with "Ended with code" and a blank line, unlike the "ending returning"
    // form of most others.
    EXPECT_NE(std::string::npos, text.find("\nTCVR Loopback Test Ended with code 00000000\n"));
    // Restored before the release, as TearDown of the fixture class above isn't there to do it.
    node->Functions = saved;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(TestEntriesTest, ExtendedLoopbackGoesByTheNodesLoopbackMode)
{
    Install<&BROX_FUNCTION_TABLE::FuncPreconfiguredExtendedLoopback>(node_);
    int32_t stop = 0;
    // Mode 2 selects the extended PHY test, for which the shared hook is told 1.
    node_->PreferredLoopbackMode = 2;
    std::string text;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredExtendedLoopbackTest(node_, &stop));
        text = Printed(capture.Text());
    }
    // Compared as a whole, with the status text fetched from the library, so nothing but the two
    // lines may be printed.
    EXPECT_EQ("\nPreconfigured Extended PHY Loopback Test Beginning\n"
              "Preconfigured Extended PHY Loopback Test ending returning 00000000 - " +
                  std::string(KepGetStatusCodeTextOrEmpty(0)) + "\n",
              text);
    EXPECT_EQ(std::vector<uint32_t>{1}, g_recorder.Values);
    // Another mode: the extended MAC test when the adapter lists MAC
    // loopback, else "not implemented".
    node_->PreferredLoopbackMode = 1;
    node_->Functions.FuncGetSupportedTests = [](BROX_ADAPTER_NODE *, uint32_t *Count, uint32_t *Ids) -> KEP_STATUS {
        // Tests 1 and 3 are listed but not 5, so mode 1 finds no MAC loopback to fall back to.
        Ids[0] = 1;
        Ids[1] = 3;
        *Count = 2;
        return KEP_SUCCESS;
    };
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxPreconfiguredExtendedLoopbackTest(node_, &stop));
    EXPECT_EQ(1u, g_recorder.Calls);
    node_->Functions.FuncGetSupportedTests = [](BROX_ADAPTER_NODE *, uint32_t *Count, uint32_t *Ids) -> KEP_STATUS {
        // Test 5 is the MAC loopback; with it in the list the same mode now runs the extended MAC
        // test.
        Ids[0] = 5;
        *Count = 1;
        return KEP_SUCCESS;
    };
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPreconfiguredExtendedLoopbackTest(node_, &stop));
        text = Printed(capture.Text());
    }
    EXPECT_EQ(0u, text.find("\nPreconfigured Extended MAC Loopback Test Beginning\n"
                            "Preconfigured Extended MAC Loopback Test ending returning 00000000 - "));
    // 1 from the PHY run and 0 from the MAC run. The call in between that wasn't implemented added
    // nothing.
    EXPECT_EQ((std::vector<uint32_t>{1, 0}), g_recorder.Values);
    // A flag that is already set keeps the test from starting, so the count stays at 2.
    stop = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredExtendedLoopbackTest(node_, &stop));
    EXPECT_EQ(2u, g_recorder.Calls);
}

TEST_F(TestEntriesTest, WakeUpFiltersTestHandsOnOnlyItsThreeFields)
{
    Install<&BROX_FUNCTION_TABLE::FuncTestWakeUpFilters>(node_);
    int32_t stop = 0;
    // Refused for its missing flag, which is why a single record is expected after the next call.
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunWakeUpFiltersTest(node_, nullptr));
    EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, 46, &stop, nullptr, nullptr));
    ASSERT_EQ(1u, g_recorder.Parameters.size());
    // Three fields are set and all others must be zero, including the random data and verification
    // switches that the feature presets turn on.
    BROX_TXRX_PARAMETERS expected = {};
    expected.PacketSize = 1008;
    expected.ClearStatsCounts = 1;
    expected.AcceptBroadcastPackets = 1;
    EXPECT_EQ(0, std::memcmp(&expected, &g_recorder.Parameters[0], sizeof expected));
    // Zeroed settings are what the recorder stores for a null pointer, so this holds whether the
    // entry passes null or an empty record.
    const KEP_LINK_SETTINGS none = {};
    EXPECT_EQ(0, std::memcmp(&none, &g_recorder.LinkSettings[0], sizeof none));
}

// ---- Transmit/receive entries ------------------------------------------------------

TEST_F(TestEntriesTest, LockStepAfterLinkRerunsOnAMissingPacketAndAStoppedTestPasses)
{
    Install<&BROX_FUNCTION_TABLE::FuncTestTransmitAndReceiveLockStep>(node_);
    // The one status that leads to another run, provided the caller allows going on after a
    // missing packet.
    const KEP_STATUS missing = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    // In the last row the first call returns missing, so a second run starts; that one returns
    // missing too but sets the stop flag, and the test ends as passed after two calls. The fourth
    // row shows the same for another failure: once the caller has stopped the test, the failed run
    // no longer counts.
    const struct {
        const char *Name;
        bool Continue;
        std::vector<KEP_STATUS> Answers;
        // Passed to the recorder, which sets the entry's flag during that call, as a caller would
        // from outside; 0 leaves it alone.
        uint32_t StopOnCall;
        uint32_t Calls;
        KEP_STATUS Result;
    } rows[] = {
        {"reruns until a run passes", true, {missing, missing, 0}, 0, 3, KEP_SUCCESS},
        {"without leave to continue one run", false, {missing, 0}, 0, 1, missing},
        {"another failure ends the runs", true, {missing, BROX_STATUS_LOOPBACK_FAILED}, 0, 2,
         BROX_STATUS_LOOPBACK_FAILED},
        {"stopped by the caller after a failed run", false, {BROX_STATUS_LOOPBACK_FAILED}, 1, 1, KEP_SUCCESS},
        {"stopped while packets go missing", true, {missing, missing, missing}, 2, 2, KEP_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_recorder = Recorder();
        Install<&BROX_FUNCTION_TABLE::FuncTestTransmitAndReceiveLockStep>(node_);
        g_recorder.Answers = row.Answers;
        // A run too many would get this status again and raise the count, where a default of
        // success would end the loop quietly.
        g_recorder.Otherwise = missing;
        g_recorder.StopOnCall = row.StopOnCall;
        BROX_TXRX_PARAMETERS parameters = {};
        // The link isn't part of what is tested here, so the entry is told not to depend on it.
        parameters.IgnoreLinkStatus = 1;
        parameters.ContinueOnMissingPacket = row.Continue ? 1 : 0;
        // Set on entry, and still the first row is rerun until it passes: a leftover stop request
        // doesn't end the test.
        int32_t stop = 1;
        EXPECT_EQ(row.Result, BroxTestLockStepAfterLink(node_, nullptr, node_->MacAddress, 0x10040, 5, &stop,
                                                        parameters));
        EXPECT_EQ(row.Calls, g_recorder.Calls);
        // Each run sees a progress of 1, so for three calls the list is {1, 1, 1}.
        EXPECT_EQ(std::vector<int32_t>(row.Calls, 1), g_recorder.Progress);
        EXPECT_EQ(0, node_->TestProgress);
    }
    int32_t stop = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestLockStepAfterLink(node_, nullptr, nullptr, 0, 0, nullptr, {}));
    node_->Functions.FuncTestTransmitAndReceiveLockStep = nullptr;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.IgnoreLinkStatus = 1;
    parameters.ContinueOnMissingPacket = 1;
    // Going on after a missing packet is allowed here, yet the empty slot ends the test at once
    // instead of starting another run.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              BroxTestLockStepAfterLink(node_, nullptr, nullptr, 0, 0, &stop, parameters));
}

TEST_F(TestEntriesTest, TheTestsAtASpeedSetTheLinkAndPacingOfTheirSpeedCode)
{
    Install<&BROX_FUNCTION_TABLE::FuncTestTransmitToResponder>(node_);
    Install<&BROX_FUNCTION_TABLE::FuncTestReceiveCount>(node_);
    // Codes that leave part of the link as it is are checked against these current values, so the
    // rows don't depend on the adapter's defaults.
    KEP_LINK_SETTINGS current = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node_->AdapterHandle, &current));
    // Codes 0x1 and 0x2 force the speed with negotiation off; the faster ones negotiate. Transmit
    // keeps the forced value, while receive sets it along with the advertised one and maps some
    // codes: 0x8 becomes 0x4 and 0x10 becomes 0x20. Code 0x80 matches no speed, so the advertised
    // speeds stay, the forced value is 0 and there is no pacing.
    const struct {
        bool Transmit;
        uint32_t Code;
        uint32_t AutoNeg;
        uint32_t Advertised;
        uint32_t Forced;
        // The expected pause between packets in microseconds, shorter for the faster codes: 500,
        // 300, then 2. Receive rows have 0.
        uint32_t Pacing;
    } rows[] = {
        {true, 0x1, 0, 0x1, 0x1, 500},
        {true, 0x2, 0, 0x2, 0x2, 500},
        {true, 0x8, 1, 0x8, current.ForcedSpeedDuplex, 300},
        {true, 0x20, 1, 0x20, current.ForcedSpeedDuplex, 2},
        {true, 0x400, 1, 0x400, current.ForcedSpeedDuplex, 2},
        {true, 0x80, 1, current.AutoNegAdvertisedSpeedDuplex, 0, 0},
        {false, 0x2, 0, 0x2, 0x2, 0},
        {false, 0x8, 1, 0x4, 0x4, 0},
        {false, 0x10, 1, 0x20, 0x20, 0},
        {false, 0x400, 1, 0x400, 0x400, 0},
        {false, 0x80, 1, current.AutoNegAdvertisedSpeedDuplex, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Code);
        SCOPED_TRACE(row.Transmit);
        g_recorder = Recorder();
        g_recorder.Otherwise = BROX_STATUS_LOOPBACK_FAILED;
        // 777 and 9 are arbitrary numbers that are easy to find again, the first in the parameters
        // and the second as the plain value.
        const KEP_STATUS status = row.Transmit ? BroxTestTransmitToResponderAtSpeed(node_, row.Code, 777, 9)
                                               : BroxTestReceiveCountAtSpeed(node_, row.Code, 777, 9);
        EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED, status);
        ASSERT_EQ(1u, g_recorder.LinkSettings.size());
        const KEP_LINK_SETTINGS &settings = g_recorder.LinkSettings[0];
        EXPECT_EQ(row.AutoNeg, settings.AutoNegEnabled);
        EXPECT_EQ(row.Advertised, settings.AutoNegAdvertisedSpeedDuplex);
        EXPECT_EQ(row.Forced, settings.ForcedSpeedDuplex);
        ASSERT_EQ(1u, g_recorder.Parameters.size());
        const BROX_TXRX_PARAMETERS &parameters = g_recorder.Parameters[0];
        EXPECT_EQ(row.Pacing, parameters.PacketPacingMicrosecondValue);
        // The same count goes to a different field by direction, and the field of the other
        // direction must stay 0.
        EXPECT_EQ(row.Transmit ? 777u : 0u, parameters.PacketsToSend);
        EXPECT_EQ(row.Transmit ? 0u : 777u, parameters.PacketsToReceive);
        EXPECT_EQ(row.Transmit ? 0xFF010001u : 0u, parameters.PacketFormat);
        EXPECT_EQ(std::vector<uint32_t>{9}, g_recorder.Values);
        EXPECT_EQ(std::vector<int32_t>{1}, g_recorder.Progress);
    }
}

TEST_F(TestEntriesTest, ReceivePayloadAndResponderEntriesCheckTheirArgumentsAndPrintTheirLines)
{
    const struct {
        const char *Begin;
        // The three entries have different signatures, so lambdas without captures bring them to
        // one form and fill in the remaining arguments.
        KEP_STATUS (*Run)(BROX_ADAPTER_NODE *, int32_t *);
        INSTALLER InstallHook;
        const char *End;
    } rows[] = {
        {"\nReceive Test Beginning\n",
         [](BROX_ADAPTER_NODE *Node, int32_t *Stop) { return BroxTestReceive(Node, nullptr, 64, 1, Stop, {}); },
         HOOK(FuncTestReceive), "\nReceive Test ending returning C86B7015\n"},
        {"\nTransmit / Receive with Payload Test Beginning\n",
         [](BROX_ADAPTER_NODE *Node, int32_t *Stop) { return BroxTestTransmitAndReceivePayload(Node, 0, Stop, {}); },
         HOOK(FuncTestLoopbackData), "\nTransmit / Receive with Payload Test Ended with code: 0xc86b7015\n"},
        {"\nResponder Test Beginning\n",
         [](BROX_ADAPTER_NODE *Node, int32_t *Stop) { return BroxTestResponder(Node, 0, Stop, {}); },
         HOOK(FuncTestResponder), "\nResponder Test Ended with code: c86b7015\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Begin);
        g_recorder = Recorder();
        g_recorder.Otherwise = BROX_STATUS_LOOPBACK_FAILED;
        row.InstallHook(node_);
        int32_t stop = 0;
        std::string text;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            // The order of these calls fixes the order of the expected text: missing flag, missing
            // node, then the run that reaches the hook.
            EXPECT_EQ(KEP_INVALID_PARAMETER, row.Run(node_, nullptr));
            EXPECT_EQ(KEP_INVALID_PARAMETER, row.Run(nullptr, &stop));
            EXPECT_EQ(BROX_STATUS_LOOPBACK_FAILED, row.Run(node_, &stop));
            text = Printed(capture.Text());
        }
        // Refused calls print their begin line and the reason without an end line. The end lines
        // themselves differ in how they write the code: upper case, with 0x in front, or plain
        // lower case.
        EXPECT_EQ(std::string(row.Begin) + "Invalid parameter: Event is NULL\n" + row.Begin +
                      "Invalid parameter: pointer to adapter node is invalid\n" + row.Begin + row.End,
                  text);
        EXPECT_EQ(1u, g_recorder.Calls);
    }
}

// ---- TSO and BCN receive tests ---------------------------------------------------------

// The offload mode and transmit descriptor type the loopback hook runs with.
uint32_t g_offloadModeInHook = 0;
// Filled by TsoLoopback together with the offload mode, because both are expected to be restored
// before the test could read them.
uint32_t g_txDescriptorTypeInHook = 0;
// Written by hand instead of using Install, since the adapter's state has to be read during the
// call. It then records like the other hooks and returns the recorder's answer.
KEP_STATUS TsoLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                       uint16_t PayloadSize, const uint8_t *Payload, int32_t *StopFlag, uint32_t LoopbackMode)
{
    g_offloadModeInHook = KepGetOffloadMode(Node->AdapterHandle);
    g_txDescriptorTypeInHook = KepGetTxDescriptorType(Node->AdapterHandle);
    return g_recorder.Hit(Node, Parameters, LinkSettings, PayloadSize, Payload, StopFlag, LoopbackMode);
}

// The segmentation test changes two settings of the adapter for the time of its loopback; this
// checks them during the hook and again after success and after failure.
TEST_F(TestEntriesTest, TheTsoTestLoopsSegmentedPacketsAndRestoresTheOffloadModeAndDescriptors)
{
    node_->Functions = BROX_FUNCTION_TABLE{};
    node_->Functions.FuncTestLoopback = TsoLoopback;
    const uint32_t modeBefore = KepGetOffloadMode(node_->AdapterHandle);
    const uint32_t descriptorsBefore = KepGetTxDescriptorType(node_->AdapterHandle);
    // If the adapter already had these values, the checks for setting and restoring them would
    // prove nothing, so the test stops here in that case.
    ASSERT_NE(0x2000u, modeBefore);
    ASSERT_NE(1u, descriptorsBefore);
    std::string text;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, BROX_TEST_TSO, nullptr, nullptr, nullptr));
        text = Printed(capture.Text());
    }
    // The ordinary loopback entry runs inside the preconfigured test, so two begin lines follow
    // each other.
    EXPECT_EQ(0u, text.find("\nPreconfigured TSO Test Beginning\n\nLoopback Test Beginning\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Preconfigured TSO Test ending returning 00000000 - "));
    ASSERT_EQ(1u, g_recorder.Parameters.size());
    const BROX_TXRX_PARAMETERS &p = g_recorder.Parameters[0];
    // Starts from the generic preset, so the fields not changed below, such as the packet count of
    // 50000, must be the same in both.
    BROX_TXRX_PARAMETERS expected = BroxGenericLoopbackPreset();
    expected.MinRandomPacketSize = 64;
    expected.MaxRandomPacketSize = maxPacket_;
    expected.PacketFormat = 0xFF060001u;
    expected.EnableOffloads = 0x2000;
    // Received data isn't compared for any share of the packets, unlike the feature presets with
    // their 100.
    expected.PacketVerifyPercentage = 0;
    expected.DontResetAdapter = 1;
    expected.CustomProtocolInfo.UseDefaultProtocolInfo = 1;  // TCP packets with the default headers
    EXPECT_EQ(0, std::memcmp(&expected, &p, sizeof p));
    // The mode is exactly 0x2000 while the loopback runs, so other offloads are off during the
    // test.
    EXPECT_EQ(0x2000u, g_offloadModeInHook);
    EXPECT_EQ(1u, g_txDescriptorTypeInHook);
    EXPECT_EQ(modeBefore, KepGetOffloadMode(node_->AdapterHandle));
    EXPECT_EQ(descriptorsBefore, KepGetTxDescriptorType(node_->AdapterHandle));
    // A failing loopback fails the test and still restores both.
    g_recorder.Otherwise = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    int32_t stop = 0;
    // Called directly with a failing hook: the status comes through, and the two checks that
    // follow show that the failure path restores as well.
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, BroxPreconfiguredTsoTest(node_, &stop));
    EXPECT_EQ(modeBefore, KepGetOffloadMode(node_->AdapterHandle));
    EXPECT_EQ(descriptorsBefore, KepGetTxDescriptorType(node_->AdapterHandle));
    // Asked to stop before it starts, or without a stop flag: 1, nothing runs.
    stop = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredTsoTest(node_, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredTsoTest(node_, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxPreconfiguredTsoTest(nullptr, &stop));
    // One successful and one failing run; the three refused calls didn't reach the loopback.
    EXPECT_EQ(2u, g_recorder.Calls);
}

// One hook serves all passes and is told the pass number as its plain value, so the recorded
// values list which passes ran and in what order.
TEST_F(TestEntriesTest, TheBcnReceiveTestsRunTheirPassesUpToTheFirstFailure)
{
    node_->Functions = BROX_FUNCTION_TABLE{};
    Install<&BROX_FUNCTION_TABLE::FuncTestBcnRx>(node_);
    std::string text;
    {
        DebugCapture capture(KEP_DEBUG_DIAG);
        // The short form: pass 4 alone.
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node_, nullptr, 0, BROX_TEST_SHORT_BCN_RX_FILTERS, nullptr,
                                                         nullptr, nullptr));
        text = Printed(capture.Text());
    }
    EXPECT_EQ(0u, text.find("\nBCN RX Test Beginning\n")) << text;
    EXPECT_NE(std::string::npos, text.find("BCN RX Test ending returning 00000000 - "));
    EXPECT_EQ((std::vector<uint32_t>{4}), g_recorder.Values);
    // A single element, as the short form makes one call.
    EXPECT_EQ((std::vector<int32_t>{1}), g_recorder.Progress);
    EXPECT_EQ(0, node_->TestProgress);
    ASSERT_EQ(1u, g_recorder.Parameters.size());
    BROX_TXRX_PARAMETERS expected = {};
    // The record is nearly empty: one small packet each way, a limit of 100 and no random data.
    // Any other field set by the entry fails the comparison.
    expected.PacketCountLimit = 100;
    expected.PacketsToSend = 1;
    expected.PacketsToReceive = 1;
    expected.PacketSize = 60;
    expected.PacketFormat = 0xFF020000u;
    expected.ClearStatsCounts = 1;
    expected.ConfirmEveryTransmit = 1;
    EXPECT_EQ(0, std::memcmp(&expected, &g_recorder.Parameters[0], sizeof expected));
    // The full form: passes 0 to 7.
    g_recorder = Recorder();
    EXPECT_EQ(KEP_SUCCESS,
              BroxPerformDiagnosticTest(node_, nullptr, 0, BROX_TEST_BCN_RX_FILTER, nullptr, nullptr, nullptr));
    // Eight calls, numbered from 0, so the short form's pass 4 is the fifth of these.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}), g_recorder.Values);
    // Its third pass fails: that status, and no further pass.
    g_recorder = Recorder();
    // The third answer belongs to pass number 2, so the values must end with 2 although five
    // passes would remain.
    g_recorder.Answers = {KEP_SUCCESS, KEP_SUCCESS, BROX_STATUS_PACKET_VALIDATION_FAILED};
    KEP_LINK_SETTINGS before = {};
    // Taken before the failing run, to see that the link is put back on the failure path too.
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node_->AdapterHandle, &before));
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED, BroxTestBcnRx(node_, nullptr, BROX_BCN_RX_FULL, &stop));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), g_recorder.Values);
    // The link the passes looped is put back as it was.
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node_->AdapterHandle, &settings));
    // Of the link settings, it is the loopback mode that is compared.
    EXPECT_EQ(before.LoopbackMode, settings.LoopbackMode);
    // The null node is refused before any pass.
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestBcnRx(nullptr, nullptr, BROX_BCN_RX_SHORT, &stop));
}

// Stands in for an adapter that has the operation but declines it; the signature must match the
// record's slot.
KEP_STATUS NoEthertypeFilters(KEP_ADAPTER_HANDLE, uint8_t, uint8_t, uint16_t, uint8_t)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

// The hook is installed both times, so the answer has to come from the filter check made before
// it.
TEST_F(TestEntriesTest, TheBcnReceiveTestNeedsEthertypeFilters)
{
    node_->Functions = BROX_FUNCTION_TABLE{};
    Install<&BROX_FUNCTION_TABLE::FuncTestBcnRx>(node_);
    // Belongs to the record's table and isn't restored by TearDown, so the test saves it and puts
    // it back at the end.
    auto const saved = record_->FunctionTable.SetupEthertypeFilter;
    using Slot = std::remove_const_t<decltype(saved)>;
    // The two ways in which filters can be missing, an empty slot and an operation that declines,
    // must lead to the same result.
    for (Slot slot : {static_cast<Slot>(nullptr), static_cast<Slot>(&NoEthertypeFilters)}) {
        record_->FunctionTable.SetupEthertypeFilter = slot;
        std::string text;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxPerformDiagnosticTest(node_, nullptr, 0, BROX_TEST_BCN_RX_FILTER,
                                                                            nullptr, nullptr, nullptr));
            text = Printed(capture.Text());
        }
        // The test refuses inside its frame, so the end line with the status is still printed.
        EXPECT_NE(std::string::npos, text.find("BCN RX Test ending returning c86a0003 - Not Implemented\n")) << text;
    }
    record_->FunctionTable.SetupEthertypeFilter = saved;
    // Counted over both rounds: neither got as far as a pass.
    EXPECT_EQ(0u, g_recorder.Calls);
}

}  // namespace

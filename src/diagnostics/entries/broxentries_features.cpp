// The offload and feature test entries: one table row per test with the
// offload it needs, its packet sizes and format and its hook, the passes of
// the checksum, SCTP and RSS tests, and the RSC and wake-up filter tests.
#include <string>
#include <vector>

#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "kepoffload.h"
#include "kepregister.h"

namespace {

typedef KEP_STATUS (*BROX_FUNCTION_TABLE::*FEATURE_HOOK)(BROX_ADAPTER_NODE *, BROX_TXRX_PARAMETERS *,
                                                         KEP_LINK_SETTINGS *, int32_t *);

// How a feature test runs its hook.
enum FeaturePasses : uint8_t {
    kOnePass,
    kTxChecksumPasses,
    kRxChecksumPasses,
    kSctpTxPasses,
    kSctpRxPasses,
    kRssPasses,
};

// The largest random packet: a fixed size, or the adapter's maximum less
// some bytes.
struct MaxSize {
    bool FromAdapter;
    uint32_t Value;  // the size, or what is taken off the adapter's maximum
};
constexpr MaxSize Fixed(uint32_t Size) { return {false, Size}; }
constexpr MaxSize AdapterMax(uint32_t Less = 0) { return {true, Less}; }

struct FeatureTest {
    const char *Title;
    uint32_t RequiredOffloads;  // all of them, or any of them when AnyRequired
    uint32_t MinRandomPacketSize;
    MaxSize MaxRandomPacketSize;
    uint64_t PacketFormat;
    uint32_t EnableOffloads;
    FEATURE_HOOK Hook;
    FeaturePasses Passes = kOnePass;
    uint64_t PacketsToSend = 0;
    bool Robust = false;                   // stops on errors, tolerates a missing packet
    bool AcceptBroadcast = false;
    bool KeepsOffloadMode = false;         // the offload mode is restored after the test
    bool PreferredLoopbackLink = false;    // without link settings: the default ones, looped
    bool AnyRequired = false;
    const char *EndPrefix = nullptr;       // when not the title and " Test ending"
};

constexpr uint32_t kCtsl2 = 0x10000000u;
constexpr uint32_t kCtsl3 = 0x20000000u;
constexpr uint32_t kSia = 0x40000000u;

constexpr FeatureTest kTxChecksum = {"TX Checksum Offload", 0, 64, AdapterMax(8), 0, 0,
                                     &BROX_FUNCTION_TABLE::FuncTestTxChecksumOffload, kTxChecksumPasses, 15000,
                                     false, false, true};
constexpr FeatureTest kRxChecksum = {"RX Checksum Offload", 0, 64, AdapterMax(8), 0, 0,
                                     &BROX_FUNCTION_TABLE::FuncTestRxChecksumOffload, kRxChecksumPasses, 15000};
constexpr FeatureTest kVlan = {"VLAN", 0, 64, AdapterMax(4), 0xFF020001u, 0, &BROX_FUNCTION_TABLE::FuncTestVlan,
                               kOnePass, 0, true};
constexpr FeatureTest kPortVlan = {"Port VLAN", 0, 64, AdapterMax(4), 0xFF020001u, 0,
                                   &BROX_FUNCTION_TABLE::FuncTestPortVlan, kOnePass, 0, true};
constexpr FeatureTest kQorvix = {"Qorvix Suuport in HW", 0, 64, Fixed(4096), 0xFF190001u, 0,
                                 &BROX_FUNCTION_TABLE::FuncTestQorvix};
constexpr FeatureTest kDce = {"DCE Arbiters", 0, 64, Fixed(4096), 0xFF030001u, 0,
                              &BROX_FUNCTION_TABLE::FuncTestDceArbiters};
constexpr FeatureTest kRxQueues = {"Multiple RX Queues", 0, 64, Fixed(4096), 0xFF030001u, 0,
                                   &BROX_FUNCTION_TABLE::FuncTestMultipleRxQueues};
constexpr FeatureTest kNfs = {"NFS Packet Inertification", 0, 512, Fixed(4096), 0, 0,
                              &BROX_FUNCTION_TABLE::FuncTestNfs};
constexpr FeatureTest kQuellbind = {"MAC SEC Offload", 0x4000u, 64, Fixed(1842), 0xFF060001u, 0,
                                    &BROX_FUNCTION_TABLE::FuncTestQuellbindOffload};
constexpr FeatureTest kIpSec = {"IP SEC Offload", 0x8000u, 91, Fixed(1842), 0, 0,
                                &BROX_FUNCTION_TABLE::FuncTestIpSecOffload};
constexpr FeatureTest kIpSecTso = {"IP SEC TSO Offload", 0xA000u, 91, Fixed(1842), 0, 0,
                                   &BROX_FUNCTION_TABLE::FuncTestIpSecTsoOffload};
constexpr FeatureTest kTimeSync = {"Time Sync Offload", 0x10000u, 64, Fixed(1400), 0, 0x10000u,
                                   &BROX_FUNCTION_TABLE::FuncTestTimeSyncOffload};
constexpr FeatureTest kBcnTx = {"BCN TX", 0x80000u, 64, Fixed(1842), 0, 0x80000u, &BROX_FUNCTION_TABLE::FuncTestBcnTx};
constexpr FeatureTest kFcoe = {"FCOE TX RX Features", 0x800000u, 64, Fixed(1008), 0, 0x800000u,
                               &BROX_FUNCTION_TABLE::FuncTestFcoeTxRxFeatures, kOnePass, 0, false, true};
constexpr FeatureTest kTuple = {"Tuple Offload", KEP_OFFLOAD_FIVE_TUPLE_FILTERS | 0x40000u, 74, AdapterMax(), 0,
                                KEP_OFFLOAD_FIVE_TUPLE_FILTERS,
                                &BROX_FUNCTION_TABLE::FuncTestTupleOffload, kOnePass, 0, false, false, false, true,
                                true};
constexpr FeatureTest kRss = {"RSS", 0x1000000u, 74, AdapterMax(), 0, 0, &BROX_FUNCTION_TABLE::FuncTestRssOffload,
                              kRssPasses};
constexpr FeatureTest kGorlance = {"Gorlance Offload", 0x2000000u, 74, AdapterMax(), 0, 0x2000000u,
                                   &BROX_FUNCTION_TABLE::FuncTestGorlanceOffload, kOnePass, 0, false, true};
constexpr FeatureTest kNvgreFiltering = {"NVGRE Filtering", 0, 74, AdapterMax(), 0, 0,
                                         &BROX_FUNCTION_TABLE::FuncTestNvgreFiltering, kOnePass, 0, false, true};
constexpr FeatureTest kVxlanFiltering = {"VXLAN Filtering", 0, 74, AdapterMax(), 0, 0,
                                         &BROX_FUNCTION_TABLE::FuncTestVxlanFiltering, kOnePass, 0, false, true};
constexpr FeatureTest kNvgreOffload = {"NVGRE Offload", 0, 64, AdapterMax(), 0, 0,
                                       &BROX_FUNCTION_TABLE::FuncTestNvgreOffload, kOnePass, 15000, false, false,
                                       true};
constexpr FeatureTest kVxlanOffload = {"VXLAN Offload", 0, 64, AdapterMax(), 0, 0,
                                       &BROX_FUNCTION_TABLE::FuncTestVxlanOffload, kOnePass, 15000, false, false,
                                       true};
constexpr FeatureTest kSctpTx = {"SCTP TX CRC Offload", 0x200000u, 64, Fixed(1008), 0, 0,
                                 &BROX_FUNCTION_TABLE::FuncTestSctpTxCrcOffload, kSctpTxPasses, 0, false, true,
                                 false, false, false, "SCTP TX CRC Offload ending"};
constexpr FeatureTest kSctpRx = {"SCTP RX CRC Offload", 0x400000u, 64, Fixed(1008), 0, 0,
                                 &BROX_FUNCTION_TABLE::FuncTestSctpRxCrcOffload, kSctpRxPasses, 0, false, true};

bool IsSctp(const FeatureTest &Test) { return Test.Passes == kSctpTxPasses || Test.Passes == kSctpRxPasses; }

bool HasOffloads(BROX_ADAPTER_NODE *Node, const FeatureTest &Test)
{
    if (Test.RequiredOffloads == 0) {
        return true;
    }
    if (Test.AnyRequired) {
        return (KepGetOffloadCapabilities(Node->AdapterHandle) & Test.RequiredOffloads) != 0;
    }
    return KepIsOffloadSupported(Node->AdapterHandle, Test.RequiredOffloads);
}

BROX_TXRX_PARAMETERS PresetOf(BROX_ADAPTER_NODE *Node, const FeatureTest &Test)
{
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.ClearStatsCounts = 1;
    parameters.GenerateRandomPacketData = 1;
    parameters.GenerateRandomPayloadData = 1;
    parameters.GenerateRandomPacketSize = 1;
    parameters.VerifyReceiveData = 1;
    parameters.ConfirmEveryTransmit = 1;
    parameters.PacketVerifyPercentage = 100;
    parameters.PacketSize = 1008;
    // The packets carry the builder's default header values: the custom
    // block of a zeroed record would give them protocol 0 and no addresses.
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    parameters.MinRandomPacketSize = Test.MinRandomPacketSize;
    if (Test.MaxRandomPacketSize.FromAdapter) {
        uint32_t maximum = 0;
        (void)KepGetMaxPacketSize(Node->AdapterHandle, &maximum);
        // An adapter that gives no maximum (or one below the headroom) would
        // make the difference wrap to a size far past every packet buffer:
        // its packets keep to the minimum size instead.
        parameters.MaxRandomPacketSize = maximum >= Test.MaxRandomPacketSize.Value + Test.MinRandomPacketSize
                                             ? maximum - Test.MaxRandomPacketSize.Value
                                             : Test.MinRandomPacketSize;
    } else {
        parameters.MaxRandomPacketSize = Test.MaxRandomPacketSize.Value;
    }
    parameters.PacketFormat = Test.PacketFormat;
    parameters.EnableOffloads = Test.EnableOffloads;
    parameters.PacketsToSend = Test.PacketsToSend;
    parameters.AcceptBroadcastPackets = Test.AcceptBroadcast ? 1 : 0;
    if (Test.Robust) {
        parameters.ContinueOnMissingPacket = 1;
        parameters.StopOnHwStatError = 1;
        parameters.StopOnDescWbError = 1;
        parameters.HwStatErrorThreshold = 1;
    }
    return parameters;
}

// One pass of a multi-pass test: its line and what it sets.
struct Pass {
    const char *Line;  // null: no line before the pass
    uint32_t EnableOffloads;
    uint64_t PacketFormat;  // 0: the test's own
};

constexpr Pass kTxChecksumRows[] = {
    {"Testing IPV4/TCP/UDP TX checksum offload.....\n", 0x1u, 0},
    {"Testing CTSL2 IPV4/TCP/UDP TX checksum offload.....\n", kCtsl2, 0},
    {"Testing CTSL3 IPV4/TCP/UDP TX checksum offload.....\n", kCtsl3, 0},
    {"Testing SIA IPV4/TCP/UDP TX checksum offload.....\n", kSia, 0},
};
constexpr Pass kRxChecksumRows[] = {
    {"Testing IPV4 RX checksum offload.....\n", 0x10u, 0xFF1F0001u},
    {"Testing CTSL2 IPV4 RX checksum offload.....\n", kCtsl2, 0xFF2D0001u},
    {"Testing CTSL3 IPV4 RX checksum offload.....\n", kCtsl3, 0xFF2E0001u},
    {"Testing SIA IPV4 RX checksum offload.....\n", kSia, 0xFF2F0001u},
};
constexpr Pass kSctpTxRows[] = {
    {"Testing SCTP IPV4 Tx checksum offload.....\n", 0x200000u, 0},
    {"Testing CTSL2 SCTP IPV4 Tx checksum offload.....\n", 0x200000u | kCtsl2, 0},
    {nullptr, 0x200000u | kSia, 0},
};
constexpr Pass kSctpRxRows[] = {
    {"Testing SCTP IPV4 RX checksum offload.....\n", 0x400000u, 0},
    {"Testing CTSL2 SCTP IPV4 RX checksum offload.....\n", 0x400000u | kCtsl2, 0},
    {"Testing SIA SCTP IPV4 RX checksum offload.....\n", 0x400000u | kSia, 0},
};
constexpr Pass kRssRows[] = {
    {"Testing RSS offload.....\n", 0x1000000u, 0},
    {"Testing CTSL2 RSS offload.....\n", 0x1000000u | kCtsl2, 0},
    {"Testing CTSL3 RSS offload.....\n", 0x1000000u | kCtsl3, 0},
    {"Testing SIA RSS offload.....\n", 0x1000000u | kSia, 0},
};
// The capability bit each RSS pass after the first needs.
constexpr uint32_t kRssPassBits[] = {0, kCtsl2, kCtsl3, kSia};

// The passes a test runs on this adapter, in order.
std::vector<const Pass *> PassesOf(BROX_ADAPTER_NODE *Node, const FeatureTest &Test,
                                   BROX_TXRX_PARAMETERS *Parameters)
{
    const uint32_t capabilities = KepGetOffloadCapabilities(Node->AdapterHandle);
    std::vector<const Pass *> passes;
    const uint32_t allThree = kCtsl2 | kCtsl3 | kSia;
    switch (Test.Passes) {
    case kOnePass:
        passes.push_back(nullptr);
        break;
    case kTxChecksumPasses:
    case kRxChecksumPasses: {
        const Pass *rows = Test.Passes == kTxChecksumPasses ? kTxChecksumRows : kRxChecksumRows;
        const bool four = (capabilities & allThree) == allThree;
        if (four) {
            Parameters->PacketsToSend = 3500;
        }
        for (uint32_t i = 0; i < (four ? 4u : 1u); i++) {
            passes.push_back(&rows[i]);
        }
        break;
    }
    case kSctpTxPasses:
    case kSctpRxPasses: {
        const Pass *rows = Test.Passes == kSctpTxPasses ? kSctpTxRows : kSctpRxRows;
        const bool three = (capabilities & (kCtsl2 | kSia)) == (kCtsl2 | kSia);
        for (uint32_t i = 0; i < (three ? 3u : 1u); i++) {
            passes.push_back(&rows[i]);
        }
        break;
    }
    case kRssPasses:
        for (uint32_t i = 0; i < 4; i++) {
            if (i == 0 || (capabilities & kRssPassBits[i]) != 0) {
                passes.push_back(&kRssRows[i]);
            }
        }
        break;
    }
    return passes;
}

KEP_STATUS RunFeature(const FeatureTest &Test, BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                      int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\n%s Test Beginning\n", Test.Title);
    if (IsSctp(Test) && (Node == nullptr || StopFlag == nullptr)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!HasOffloads(Node, Test)) {
        return IsSctp(Test) ? KEP_STATUS_NOT_IMPLEMENTED : BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    BROX_TXRX_PARAMETERS parameters = PresetOf(Node, Test);
    KEP_LINK_SETTINGS looped = {};
    if (Test.PreferredLoopbackLink && LinkSettings == nullptr) {
        (void)_BroxGetDefaultLinkSettings(Node, &looped);
        looped.LoopbackMode = uint32_t(Node->PreferredLoopbackMode);
        LinkSettings = &looped;
    }
    const uint32_t savedMode = KepGetOffloadMode(Node->AdapterHandle);
    KEP_STATUS status = KEP_SUCCESS;
    for (const Pass *pass : PassesOf(Node, Test, &parameters)) {
        if (pass != nullptr) {
            if (pass->Line != nullptr) {
                KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", pass->Line);
            }
            parameters.EnableOffloads = pass->EnableOffloads;
            if (pass->PacketFormat != 0) {
                parameters.PacketFormat = pass->PacketFormat;
            }
        }
        if (Node->Functions.*Test.Hook == nullptr) {
            status = KEP_STATUS_NOT_IMPLEMENTED;
            break;
        }
        Node->TestProgress = 1;
        status = (Node->Functions.*Test.Hook)(Node, &parameters, LinkSettings, StopFlag);
        Node->TestProgress = 0;
        if (status != KEP_SUCCESS) {
            break;
        }
    }
    if (Test.KeepsOffloadMode && KepGetOffloadMode(Node->AdapterHandle) != savedMode) {
        (void)KepSetOffloadMode(Node->AdapterHandle, savedMode);
    }
    const std::string end = Test.EndPrefix != nullptr ? Test.EndPrefix : std::string(Test.Title) + " Test ending";
    _BroxPrintTestEnd(end.c_str(), status);
    return status;
}

}  // namespace

#define BROX_FEATURE_ENTRY(Entry, Test)                                                                \
    KEP_STATUS Entry(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)     \
    {                                                                                                  \
        return RunFeature(Test, Node, LinkSettings, StopFlag);                                         \
    }

BROX_FEATURE_ENTRY(BroxTestTxChecksumOffload, kTxChecksum)
BROX_FEATURE_ENTRY(BroxTestRxChecksumOffload, kRxChecksum)
BROX_FEATURE_ENTRY(BroxTestVlan, kVlan)
BROX_FEATURE_ENTRY(BroxTestPortVlan, kPortVlan)
BROX_FEATURE_ENTRY(BroxTestQorvix, kQorvix)
BROX_FEATURE_ENTRY(BroxTestDceArbiters, kDce)
BROX_FEATURE_ENTRY(BroxTestMultipleRxQueues, kRxQueues)
BROX_FEATURE_ENTRY(BroxTestNfs, kNfs)
BROX_FEATURE_ENTRY(BroxTestQuellbindOffload, kQuellbind)
BROX_FEATURE_ENTRY(BroxTestIpSecOffload, kIpSec)
BROX_FEATURE_ENTRY(BroxTestIpSecTsoOffload, kIpSecTso)
BROX_FEATURE_ENTRY(BroxTestTimeSyncOffload, kTimeSync)
BROX_FEATURE_ENTRY(BroxTestBcnTx, kBcnTx)
BROX_FEATURE_ENTRY(BroxTestFcoeTxRxFeatures, kFcoe)
BROX_FEATURE_ENTRY(BroxTestTupleOffload, kTuple)
BROX_FEATURE_ENTRY(BroxTestRss, kRss)
BROX_FEATURE_ENTRY(BroxTestGorlanceOffload, kGorlance)
BROX_FEATURE_ENTRY(BroxTestNvgreFiltering, kNvgreFiltering)
BROX_FEATURE_ENTRY(BroxTestVxlanFiltering, kVxlanFiltering)
BROX_FEATURE_ENTRY(BroxTestNvgreOffload, kNvgreOffload)
BROX_FEATURE_ENTRY(BroxTestVxlanOffload, kVxlanOffload)
BROX_FEATURE_ENTRY(BroxTestSctpTxCrcOffload, kSctpTx)
BROX_FEATURE_ENTRY(BroxTestSctpRxCrcOffload, kSctpRx)

KEP_STATUS BroxTestTupleOffloadEntry(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return BroxTestTupleOffload(Node, LinkSettings, StopFlag);
}

KEP_STATUS BroxTestRscOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nRSC Offload Test Beginning\n");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    constexpr uint32_t kRsc = 0x20000u;
    if (!KepIsOffloadSupported(Node->AdapterHandle, kRsc)) {
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    (void)KepResetAdapter(Node->AdapterHandle);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketSize = 1800;
    parameters.PacketFormat = 0xFF060001u;
    parameters.EnableOffloads = kRsc;
    parameters.HwStatErrorThreshold = 1;
    parameters.ClearStatsCounts = 1;
    parameters.StopOnDescWbError = 1;
    parameters.ConfirmEveryTransmit = 1;
    parameters.DontResetAdapter = 1;
    parameters.ContinueOnMissingPacket = 1;
    parameters.GenerateRandomPacketData = 1;
    parameters.GenerateRandomPayloadData = 1;
    parameters.StopOnHwStatError = 1;
    // The segmented packets carry the builder's default headers (a zeroed
    // custom block would give IPv4 protocol 0, which the builder refuses).
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    KEP_LINK_SETTINGS looped = {};
    if (LinkSettings == nullptr) {
        (void)_BroxGetDefaultLinkSettings(Node, &looped);
        looped.LoopbackMode = uint32_t(Node->PreferredLoopbackMode);
        LinkSettings = &looped;
    }
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestRscOffload>(
        Node, true, &parameters, LinkSettings, StopFlag);
    _BroxPrintTestEnd("RSC Offload Test ending", status);
    return status;
}

KEP_STATUS BroxRunWakeUpFiltersTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nWake Up Filters Test Beginning\n");
    if (Node == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketSize = 1008;
    parameters.ClearStatsCounts = 1;
    parameters.AcceptBroadcastPackets = 1;
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestWakeUpFilters>(
        Node, true, &parameters, static_cast<KEP_LINK_SETTINGS *>(nullptr), StopFlag);
    _BroxPrintTestEnd("Wake Up Filters Test ending", status);
    return status;
}

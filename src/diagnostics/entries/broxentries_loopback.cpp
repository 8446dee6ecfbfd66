// The loopback test entries and the preconfigured loopback tests over them.
#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "broxtestids.h"
#include "broxfamilyhooks.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {

// One loopback entry: its lines, the category of its "Event is NULL" line
// and what differs in how it calls its hook.
struct LoopbackTest {
    const char *Begin;
    const char *EndFormat;  // takes the status and its text, or the status alone
    uint32_t MissingStopCategory = BROX_DEBUG_TEST_LINES;
    bool KeepsReset = false;     // the hook does not reset again
    bool StatusOnlyEnd = false;  // the end line carries no text
    const char *BeforeHook = nullptr;
};

constexpr LoopbackTest kLoopback = {"\nLoopback Test Beginning\n", "Loopback Test ending returning %08x - %s\n"};
constexpr LoopbackTest kPhyLoopback = {"\nPHY Loopback Test Beginning\n",
                                       "PHY Loopback Test ending returning %08X - %s\n", BROX_DEBUG_TEST_LINES,
                                       true};
constexpr LoopbackTest kPcsPhyLoopback = {"\nPCS PHY Loopback Test Beginning\n",
                                          "PCS PHY Loopback Test ending returning %08x - %s\n"};
constexpr LoopbackTest kMacLoopback = {"\nMAC Loopback Test Beginning\n",
                                       "MAC Loopback Test ending returning %08x - %s\n"};
constexpr LoopbackTest kSwitchLoopback = {"\nSwitch Loopback Test Beginning\n",
                                          "Switch Loopback Test ending returning %08x - %s\n", KEP_DEBUG_ENTRY};
constexpr LoopbackTest kTcvrLoopback = {"\nTCVR Loopback Test Beginning\n",
                                        "\nTCVR Loopback Test Ended with code %08X\n", BROX_DEBUG_TEST_LINES, false,
                                        true, "Calling BroxFuncTestTcvrLoopback\n"};

void PrintLoopbackEnd(const LoopbackTest &Test, KEP_STATUS Status)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (Test.StatusOnlyEnd) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, Test.EndFormat, Status);
    } else {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, Test.EndFormat, Status, KepGetStatusCodeTextOrEmpty(Status));
    }
#pragma GCC diagnostic pop
}

template <auto Member, typename... Extra>
KEP_STATUS RunLoopback(const LoopbackTest &Test, BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                       uint32_t PayloadSize, const uint8_t *Payload, int32_t *StopFlag,
                       BROX_TXRX_PARAMETERS Parameters, Extra... More)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", Test.Begin);
    if (StopFlag == nullptr) {
        KepDebugPrint(Test.MissingStopCategory, "Invalid parameter: Event is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "Invalid parameter: pointer to adapter node is invalid\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Parameters.DontResetAdapter == 0) {
        (void)KepResetAdapter(Node->AdapterHandle);
        if (Test.KeepsReset) {
            Parameters.DontResetAdapter = 1;
        }
    }
    (void)KepSetCurrentTxQueue(Node->AdapterHandle, Parameters.TxQueueNumber);
    (void)KepSetCurrentRxQueue(Node->AdapterHandle, Parameters.RxQueueNumber);
    Node->TestProgress = 1;
    if (Parameters.ClearStatsCounts != 0) {
        (void)BroxClearStatistics(Node);
    }
    if (Test.BeforeHook != nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "%s", Test.BeforeHook);
    }
    KEP_STATUS status = _BroxCallTestHook<Member>(Node, false, &Parameters, LinkSettings, uint16_t(PayloadSize),
                                                  Payload, StopFlag, More...);
    if (Parameters.VerifyReceiveData != 0 && Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS] != 0) {
        status = BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    Node->TestProgress = 0;
    PrintLoopbackEnd(Test, status);
    return status;
}

// The preconfigured rule: node and stop flag needed, and no start once the
// caller asked to stop.
bool MayStart(BROX_ADAPTER_NODE *Node, const int32_t *StopFlag)
{
    return Node != nullptr && StopFlag != nullptr && *StopFlag != BROX_STOP_NOW;
}

// A preconfigured test that runs the family's own form when it has one and
// the generic loopback entry otherwise.
struct PreconfiguredTest {
    const char *Begin;
    const char *Generic;    // the line before the generic form
    const char *EndPrefix;  // the end line up to " returning"
};

constexpr PreconfiguredTest kPreconfiguredMac = {"\nPreconfigured MAC Loopback Test Beginning\n",
                                                 "Using generic preconfigured MAC loopback\n",
                                                 "Preconfigured MAC Loopback Test ending"};
constexpr PreconfiguredTest kPreconfiguredPhy = {"\nPreconfigured PHY Loopback Test Beginning\n",
                                                 "Using generic preconfigured PHY loopback\n",
                                                 "Preconfigured PHY Loopback Test ending"};
constexpr PreconfiguredTest kPreconfiguredSwitch = {"\nPreconfigured Switch Loopback Test Beginning\n",
                                                    "Using generic preconfigured Switch loopback\n",
                                                    "Preconfigured Switch Loopback Test ending"};
constexpr PreconfiguredTest kPreconfiguredPcsPhy = {"\nPreconfigured PCS PHY Loopback Test Beginning\n",
                                                    "Using generic preconfigured PHY PCS loopback\n",
                                                    "Preconfigured PCS PHY Loopback Test ending"};

typedef KEP_STATUS (*LOOPBACK_ENTRY)(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, uint32_t, const uint8_t *, int32_t *,
                                     BROX_TXRX_PARAMETERS);

// FamilyFirst: the family's preconfigured loopback hook is asked first
// (with Phy as its argument) unless it answers "not implemented".
KEP_STATUS RunPreconfigured(const PreconfiguredTest &Test, BROX_ADAPTER_NODE *Node, int32_t *StopFlag,
                            bool FamilyFirst, uint8_t Phy, LOOPBACK_ENTRY Generic)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", Test.Begin);
    if (!MayStart(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    if (FamilyFirst) {
        status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncPreconfiguredLoopback>(Node, false, Phy, StopFlag);
    }
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", Test.Generic);
        status = Generic(Node, nullptr, 0, nullptr, StopFlag, BroxGenericLoopbackPreset());
    }
    _BroxPrintTestEnd(Test.EndPrefix, status);
    return status;
}

KEP_STATUS RunPreconfiguredExtended(const char *Begin, const char *EndPrefix, BROX_ADAPTER_NODE *Node,
                                    int32_t *StopFlag, uint8_t Phy)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", Begin);
    if (!MayStart(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status =
        _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncPreconfiguredExtendedLoopback>(Node, false, Phy, StopFlag);
    _BroxPrintTestEnd(EndPrefix, status);
    return status;
}

// The media type of a copper port.
constexpr uint32_t kCopperMedia = 0;

// The generic PHY loopback: through the transceiver on a port that is not
// copper, through the PHY on copper.
KEP_STATUS GenericPhyLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                              const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    if (KepGetMediaType(Node->AdapterHandle) != kCopperMedia) {
        return BroxTestTcvrLoopback(Node, LinkSettings, PayloadSize, Payload, StopFlag, Parameters);
    }
    return BroxTestPhyLoopback(Node, LinkSettings, PayloadSize, Payload, StopFlag, Parameters);
}

// The loopback modes that loop in the PHY.
bool IsPhyLoopbackMode(int32_t Mode) { return Mode == 2 || Mode == 3; }

}  // namespace

BROX_TXRX_PARAMETERS BroxGenericLoopbackPreset(void)
{
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = 50000;
    parameters.PacketSize = 1008;
    parameters.MinRandomPacketSize = 100;
    parameters.MaxRandomPacketSize = 1024;
    parameters.HwStatErrorThreshold = 1;
    parameters.PacketFormat = 0xFF020001u;
    parameters.PacketVerifyPercentage = 100;
    parameters.ClearStatsCounts = 1;
    parameters.StopOnDescWbError = 1;
    parameters.ConfirmEveryTransmit = 1;
    parameters.ContinueOnMissingPacket = 1;
    parameters.GenerateRandomPacketData = 1;
    parameters.GenerateRandomPayloadData = 1;
    parameters.GenerateRandomPacketSize = 1;
    parameters.StopOnHwStatError = 1;
    parameters.VerifyReceiveData = 1;
    return parameters;
}

KEP_STATUS BroxTestLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                            const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    // The loop the hook sets up: the one asked for, else the family's own.
    uint32_t mode = 0;
    if (LinkSettings != nullptr) {
        mode = LinkSettings->LoopbackMode;
    } else if (Node != nullptr) {
        mode = uint32_t(Node->PreferredLoopbackMode);
    }
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestLoopback>(kLoopback, Node, LinkSettings, PayloadSize, Payload,
                                                               StopFlag, Parameters, mode);
}

KEP_STATUS BroxTestPhyLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                               const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestPhyLoopback>(kPhyLoopback, Node, LinkSettings, PayloadSize,
                                                                  Payload, StopFlag, Parameters);
}

KEP_STATUS BroxTestPcsPhyLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                  const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestPcsPhyLoopback>(kPcsPhyLoopback, Node, LinkSettings,
                                                                     PayloadSize, Payload, StopFlag, Parameters);
}

KEP_STATUS BroxTestMacLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                               const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestMacLoopback>(kMacLoopback, Node, LinkSettings, PayloadSize,
                                                                  Payload, StopFlag, Parameters);
}

KEP_STATUS BroxTestSwitchLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                  const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestSwitchLoopback>(kSwitchLoopback, Node, LinkSettings,
                                                                     PayloadSize, Payload, StopFlag, Parameters);
}

KEP_STATUS BroxTestTcvrLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    return RunLoopback<&BROX_FUNCTION_TABLE::FuncTestTcvrLoopback>(kTcvrLoopback, Node, LinkSettings, PayloadSize,
                                                                   Payload, StopFlag, Parameters);
}

KEP_STATUS BroxPreconfiguredMacLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfigured(kPreconfiguredMac, Node, StopFlag, true, 0, BroxTestMacLoopback);
}

KEP_STATUS BroxPreconfiguredPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfigured(kPreconfiguredPhy, Node, StopFlag, true, 1, GenericPhyLoopback);
}

KEP_STATUS BroxPreconfiguredSwitchLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfigured(kPreconfiguredSwitch, Node, StopFlag, false, 0, BroxTestSwitchLoopback);
}

KEP_STATUS BroxPreconfiguredPcsPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfigured(kPreconfiguredPcsPhy, Node, StopFlag, false, 0, BroxTestPcsPhyLoopback);
}

KEP_STATUS BroxPreconfiguredExtendedMacLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfiguredExtended("\nPreconfigured Extended MAC Loopback Test Beginning\n",
                                    "Preconfigured Extended MAC Loopback Test ending", Node, StopFlag, 0);
}

KEP_STATUS BroxPreconfiguredExtendedPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunPreconfiguredExtended("\nPreconfigured Extended PHY Loopback Test Beginning\n",
                                    "Preconfigured Extended PHY Loopback Test ending", Node, StopFlag, 1);
}

KEP_STATUS BroxPreconfiguredExtendedLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (IsPhyLoopbackMode(Node->PreferredLoopbackMode)) {
        return BroxPreconfiguredExtendedPhyLoopbackTest(Node, StopFlag);
    }
    if (BroxIsTestSupported(Node, BROX_TEST_MAC_LOOPBACK)) {
        return BroxPreconfiguredExtendedMacLoopbackTest(Node, StopFlag);
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS BroxPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    constexpr int32_t kSwitchLoopbackMode = 6;
    if (IsPhyLoopbackMode(Node->PreferredLoopbackMode)) {
        return BroxPreconfiguredPhyLoopbackTest(Node, StopFlag);
    }
    if (Node->PreferredLoopbackMode == kSwitchLoopbackMode) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "And here comes the Switch loopback test...\n");
        return BroxPreconfiguredSwitchLoopbackTest(Node, StopFlag);
    }
    if (BroxIsTestSupported(Node, BROX_TEST_MAC_LOOPBACK)) {
        return BroxPreconfiguredMacLoopbackTest(Node, StopFlag);
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

namespace {

constexpr uint32_t kTsoOffload = 0x2000;
constexpr uint32_t kAdvancedTxDescriptors = 1;

// The TSO test's parameters: the generic loopback preset's course with
// segmented packets up to the adapter's largest, the data not compared.
BROX_TXRX_PARAMETERS TsoPreset(BROX_ADAPTER_NODE *Node)
{
    BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
    uint32_t largest = 0;
    (void)KepGetMaxPacketSize(Node->AdapterHandle, &largest);
    parameters.MinRandomPacketSize = 64;
    parameters.MaxRandomPacketSize = largest;
    parameters.PacketFormat = 0xFF060001u;
    parameters.EnableOffloads = kTsoOffload;
    parameters.PacketVerifyPercentage = 0;
    parameters.DontResetAdapter = 1;
    // Its TCP packets carry the builder's default header values: the custom
    // block of a zeroed record would give them IP protocol 0, which the
    // builder refuses, and no packet would ever be sent.
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    return parameters;
}

}  // namespace

KEP_STATUS BroxPreconfiguredTsoTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nPreconfigured TSO Test Beginning\n");
    if (!MayStart(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepResetAdapter(handle);
    const uint32_t offloads = KepGetOffloadMode(handle);
    (void)KepSetOffloadMode(handle, kTsoOffload);
    const uint32_t descriptors = KepGetTxDescriptorType(handle);
    (void)KepSetTxDescriptorType(handle, kAdvancedTxDescriptors);
    const KEP_STATUS status = BroxTestLoopback(Node, nullptr, 0, nullptr, StopFlag, TsoPreset(Node));
    (void)KepSetOffloadMode(handle, offloads);
    (void)KepSetTxDescriptorType(handle, descriptors);
    _BroxPrintTestEnd("Preconfigured TSO Test ending", status);
    return status;
}

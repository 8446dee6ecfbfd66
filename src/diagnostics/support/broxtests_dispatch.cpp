// The library's single test entry: the caller's periodic callback set up
// for the test, the test's entry found by its id, a failure reported by the
// test's name, and the callback removed again.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxtests.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

// The register test reports into a result word the dispatcher keeps.
KEP_STATUS RunRegisterTest(BROX_ADAPTER_NODE *Node, const BROX_TEST_CALL *Call)
{
    uint32_t result = 0;
    return BroxTestRegisters(Node, &result, Call->StopFlag);
}

}  // namespace

// One row per test id the library dispatches, in id order. The entry of
// each row is the one named beside it; a row whose entry the library does
// not have yet answers "not implemented", as the entry answers for a
// family without the hook.
const BROX_TEST_DISPATCH_ROW BROX_TEST_DISPATCH_TABLE[BROX_TEST_DISPATCH_ROWS] = {
    {BROX_TEST_EEPROM, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestEeprom(n); }, BROX_CALLBACK_ON_TIMER, 0},                 // BroxTestEeprom (node)
    {BROX_TEST_FIFO, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestFifo(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestFifo (node, stop)
    {BROX_TEST_REGISTER, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return RunRegisterTest(n, c); }, BROX_CALLBACK_ON_TIMER, 0},               // BroxTestRegisters (node, a local result word, stop)
    {BROX_TEST_INTERRUPT, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestInterrupt(n); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestInterrupt (node)
    {BROX_TEST_MAC_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredMacLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_NODE, 0},            // BroxPreconfiguredMacLoopbackTest (node, stop)
    {BROX_TEST_PHY_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredPhyLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_NODE, 0},            // BroxPreconfiguredPhyLoopbackTest (node, stop)
    {BROX_TEST_EXTERNAL_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestExternalLoopback(n, c->Parameters, c->ResultText, c->StopFlag); }, BROX_CALLBACK_ON_TIMER,
     BROX_STATUS_LOOPBACK_FAILED},                                           // BroxTestExternalLoopback (node, parameters, result text, stop)
    {BROX_TEST_LINK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestLink(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestLink (node, stop)
    {BROX_TEST_NETWORK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredNetworkTest(n, c->LinkSettings, c->StopFlag); }, BROX_CALLBACK_ON_NODE, 0},                 // BroxPreconfiguredNetworkTest (node, link settings, stop)
    {BROX_TEST_TDR, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestTdr(n, c->ResultText, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestTdr (node, result text, stop)
    {BROX_TEST_IP_SECURITY, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestIpSecurity(n, c->Parameters, c->StopFlag); }, BROX_CALLBACK_ON_TIMER,
     KEP_INVALID_PARAMETER},                                                 // BroxTestIpSecurity (node, parameters, stop)
    {BROX_TEST_MODEM, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestModem(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestModem (node, stop)
    {BROX_TEST_XRQ, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestXrq(n); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestXrq (node)
    {BROX_TEST_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},               // BroxPreconfiguredLoopbackTest (node, stop)
    {BROX_TEST_EXTENDED_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredExtendedLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},      // BroxPreconfiguredExtendedLoopbackTest (node, stop)
    {BROX_TEST_TSO, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredTsoTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxPreconfiguredTsoTest (node, stop)
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestTxChecksumOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestTxChecksumOffload (node, null, stop)
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestRxChecksumOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestRxChecksumOffload (node, null, stop)
    {BROX_TEST_VLAN, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestVlan(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestVlan (node, null, stop)
    {BROX_TEST_QORVIX, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQorvix(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                 // BroxTestQorvix (node, null, stop)
    {BROX_TEST_NFS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestNfs(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestNfs (node, null, stop)
    {BROX_TEST_DCE, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestDceArbiters(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestDceArbiters (node, null, stop)
    {BROX_TEST_RX_QUEUES, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestMultipleRxQueues(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestMultipleRxQueues (node, null, stop)
    {BROX_TEST_QUELLBIND, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQuellbindOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestQuellbindOffload (node, null, stop)
    {BROX_TEST_IPSEC, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestIpSecOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestIpSecOffload (node, null, stop)
    {BROX_TEST_IPSEC_TSO, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestIpSecTsoOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestIpSecTsoOffload (node, null, stop)
    {BROX_TEST_TIME_SYNC, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestTimeSyncOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestTimeSyncOffload (node, null, stop)
    {BROX_TEST_RX_FILTERS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredRxFilterTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},             // BroxPreconfiguredRxFilterTest (node, stop)
    {BROX_TEST_TUPLE_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestTupleOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestTupleOffload (node, null, stop)
    {BROX_TEST_SCTP_CRC_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestSctpTxCrcOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestSctpTxCrcOffload (node, null, stop)
    {BROX_TEST_BCN_CM_TAG_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestBcnTx(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},     // BroxTestBcnTx (node, null, stop)
    {BROX_TEST_SHORT_BCN_RX_FILTERS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestBcnRx(n, nullptr, BROX_BCN_RX_SHORT, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},   // BroxTestBcnRx (node, null, 1, stop)
    {BROX_TEST_BCN_RX_FILTER, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestBcnRx(n, nullptr, BROX_BCN_RX_FULL, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestBcnRx (node, null, 2, stop)
    {BROX_TEST_RSC_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestRscOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},            // BroxTestRscOffload (node, null, stop)
    {BROX_TEST_IOV, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestIov(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestIov (node, stop)
    {BROX_TEST_FCOE_FEATURES, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestFcoeTxRxFeatures(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestFcoeTxRxFeatures (node, null, stop)
    {BROX_TEST_SCTP_RX_CRC_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestSctpRxCrcOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestSctpRxCrcOffload (node, null, stop)
    {BROX_TEST_RSS_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestRss(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},            // BroxTestRss (node, null, stop)
    {BROX_TEST_PHY_POWER_DOWN, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestPhyPowerDown(n); }, BROX_CALLBACK_ON_TIMER, 0},         // BroxTestPhyPowerDown (node)
    {BROX_TEST_PHY_LINK_DISCONNECT, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestLinkDisconnect(n, 1); }, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestLinkDisconnect (node, 1)
    {BROX_TEST_MSIX_INTERRUPTS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestMsixInterrupts(n); }, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestMsixInterrupts (node)
    {BROX_TEST_GORLANCE_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestGorlanceOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestGorlanceOffload (node, null, stop)
    {BROX_TEST_WAKE_UP_FILTERS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxRunWakeUpFiltersTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},        // BroxRunWakeUpFiltersTest (node, stop)
    {BROX_TEST_HW_ALARMS, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestHwAlarms(n); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestHwAlarms (node)
    {BROX_TEST_EEE, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestEee(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestEee (node, null, stop)
    {BROX_TEST_SHADOW_RAM, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestShadowRam(n); }, BROX_CALLBACK_ON_TIMER, 0},             // BroxTestShadowRam (node)
    {BROX_TEST_DMAC, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestDmac(n); }, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestDmac (node)
    {BROX_TEST_QAV_BANDWIDTH_1Q, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQavBandwidth1Q(n, 0, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestQavBandwidth1Q (node, 0, stop)
    {BROX_TEST_QAV_BANDWIDTH_2Q, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQavBandwidth2Q(n, 0, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestQavBandwidth2Q (node, 0, stop)
    {BROX_TEST_QAV_PRIORITY, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQavPriority(n, 0, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestQavPriority (node, 0, stop)
    {BROX_TEST_QAV_FETCH_CONST_TIME, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestQavFetchConstTime(n, 0, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},   // BroxTestQavFetchConstTime (node, 0, stop)
    {BROX_TEST_NVM_SECURITY, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestFlashSecurity(n); }, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestFlashSecurity (node)
    {BROX_TEST_SWITCH_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredSwitchLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},        // BroxPreconfiguredSwitchLoopbackTest (node, stop)
    {BROX_TEST_NVGRE_FILTERING, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestNvgreFiltering(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestNvgreFiltering (node, null, stop)
    {BROX_TEST_NVGRE_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestNvgreOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestNvgreOffload (node, null, stop)
    {BROX_TEST_VXLAN_FILTERING, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestVxlanFiltering(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestVxlanFiltering (node, null, stop)
    {BROX_TEST_VXLAN_OFFLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestVxlanOffload(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestVxlanOffload (node, null, stop)
    {BROX_TEST_PUSH_MODE, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestPushMode(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestPushMode (node, stop)
    {BROX_TEST_RDMA, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxPreconfiguredPeBasicTest(n); }, BROX_CALLBACK_ON_TIMER, 0},                   // BroxPreconfiguredPeBasicTest (node)
    {BROX_TEST_FLASH, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *) { return BroxTestFlash(n); }, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestFlash (node)
    {BROX_TEST_NVM_AUTOLOAD, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestAutoload(n, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestAutoload (node, stop)
    {BROX_TEST_PCS_PHY_LOOPBACK, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxPreconfiguredPcsPhyLoopbackTest(n, c->StopFlag); }, BROX_CALLBACK_ON_NODE, 0},        // BroxPreconfiguredPcsPhyLoopbackTest (node, stop)
    {BROX_TEST_PORT_VLAN, [](BROX_ADAPTER_NODE *n, const BROX_TEST_CALL *c) { return BroxTestPortVlan(n, nullptr, c->StopFlag); }, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestPortVlan (node, null, stop)
};

namespace {

const BROX_TEST_DISPATCH_ROW *RowOf(uint64_t TestId)
{
    for (const BROX_TEST_DISPATCH_ROW &row : BROX_TEST_DISPATCH_TABLE) {
        if (row.TestId == TestId) {
            return &row;
        }
    }
    return nullptr;
}

// The caller's callback for the time of one test, on the road its test
// runs it.
class TestCallback {
public:
    TestCallback(BROX_ADAPTER_NODE *Node, BROX_TXRX_CALLBACK_FUNCTION Callback, uint32_t Interval,
                 BROX_TEST_CALLBACK_ROAD Road)
        : node_(Node), callback_(Callback), interval_(Interval != 0 ? Interval : BROX_DEFAULT_CALLBACK_INTERVAL_MS),
          road_(Road)
    {
        if (callback_ == nullptr) {
            return;
        }
        // A callback that cannot be registered leaves the test to run without it.
        if (road_ == BROX_CALLBACK_ON_NODE) {
            registered_ = BroxSetTxRxCallback(node_, callback_, interval_, node_) == KEP_SUCCESS;
        } else {
            registered_ = KepRegisterTimerCallback(callback_, &interval_, node_, &timerId_) == KEP_SUCCESS;
        }
    }
    // Removes the callback and lets one more interval pass.
    void Remove()
    {
        if (callback_ == nullptr) {
            return;
        }
        if (registered_) {
            if (road_ == BROX_CALLBACK_ON_NODE) {
                (void)BroxClearTxRxCallback(node_);
            } else {
                (void)KepUnregisterTimerCallback(timerId_);
            }
        }
        KepDelayMilliseconds(interval_);
    }

private:
    BROX_ADAPTER_NODE *node_;
    BROX_TXRX_CALLBACK_FUNCTION callback_;
    uint32_t interval_;
    BROX_TEST_CALLBACK_ROAD road_;
    bool registered_ = false;
    uint32_t timerId_ = 0;
};

// The network test advertises the speed and duplex code the parameters
// start with.
void AdvertiseFromParameters(uint64_t TestId, const void *Parameters, KEP_LINK_SETTINGS *Settings)
{
    if (TestId == BROX_TEST_NETWORK && Parameters != nullptr) {
        Settings->AutoNegEnabled = 1;
        Settings->AutoNegAdvertisedSpeedDuplex = *static_cast<const uint32_t *>(Parameters);
    }
}

KEP_STATUS RunTest(BROX_ADAPTER_NODE *Node, const BROX_TEST_DISPATCH_ROW *Row, const BROX_TEST_CALL *Call)
{
    if (Row == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Row->WithoutParameters != KEP_SUCCESS && Call->Parameters == nullptr) {
        return Row->WithoutParameters;
    }
    return Row->Entry != nullptr ? Row->Entry(Node, Call) : KEP_STATUS_NOT_IMPLEMENTED;
}

}  // namespace

KEP_STATUS BroxPerformDiagnosticTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_CALLBACK_FUNCTION Callback,
                                     uint32_t Interval, uint64_t TestId, int32_t *StopFlag, void *Parameters,
                                     char *ResultText)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "BroxPerformDiagnosticTest");
    KEP_LINK_SETTINGS settings = {};
    (void)_BroxGetDefaultLinkSettings(Node, &settings);
    int32_t localStop = 0;
    int32_t *stop = StopFlag != nullptr ? StopFlag : &localStop;
    *stop = 0;

    const BROX_TEST_DISPATCH_ROW *row = RowOf(TestId);
    TestCallback callback(Node, Callback, Interval,
                          row != nullptr ? row->CallbackRoad : BROX_CALLBACK_ON_TIMER);
    AdvertiseFromParameters(TestId, Parameters, &settings);
    const BROX_TEST_CALL call = {stop, Parameters, ResultText, &settings};
    const KEP_STATUS status = RunTest(Node, row, &call);
    if (status != KEP_SUCCESS && _BroxHasTestName(TestId)) {
        const char *text = KepGetStatusCodeText(status);
        KepDebugPrint(KEP_DEBUG_FAILURE, "Test '%s' failed 0x%x (%s)\n", BroxGetTestName(TestId), status,
                      text != nullptr ? text : "");
    }
    callback.Remove();
    return status;
}

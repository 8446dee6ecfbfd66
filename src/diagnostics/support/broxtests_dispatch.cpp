// The library's single test entry: the caller's periodic callback set up
// for the test, the test's entry found by its id, a failure reported by the
// test's name, and the callback removed again.
#include "broxdiag_engine.h"
#include "broxtests.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

// One row per test id the library dispatches, in id order. The entry of
// each row is the one named beside it; a row whose entry the library does
// not have yet answers "not implemented", as the entry answers for a
// family without the hook.
const BROX_TEST_DISPATCH_ROW BROX_TEST_DISPATCH_TABLE[BROX_TEST_DISPATCH_ROWS] = {
    {BROX_TEST_EEPROM, nullptr, BROX_CALLBACK_ON_TIMER, 0},                 // BroxTestEeprom (node)
    {BROX_TEST_FIFO, nullptr, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestFifo (node, stop)
    {BROX_TEST_REGISTER, nullptr, BROX_CALLBACK_ON_TIMER, 0},               // BroxTestRegisters (node, a local result word, stop)
    {BROX_TEST_INTERRUPT, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestInterrupt (node)
    {BROX_TEST_MAC_LOOPBACK, nullptr, BROX_CALLBACK_ON_NODE, 0},            // BroxPreconfiguredMacLoopbackTest (node, stop)
    {BROX_TEST_PHY_LOOPBACK, nullptr, BROX_CALLBACK_ON_NODE, 0},            // BroxPreconfiguredPhyLoopbackTest (node, stop)
    {BROX_TEST_EXTERNAL_LOOPBACK, nullptr, BROX_CALLBACK_ON_TIMER,
     BROX_STATUS_LOOPBACK_FAILED},                                           // BroxTestExternalLoopback (node, parameters, result text, stop)
    {BROX_TEST_LINK, nullptr, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestLink (node, stop)
    {BROX_TEST_NETWORK, nullptr, BROX_CALLBACK_ON_NODE, 0},                 // BroxPreconfiguredNetworkTest (node, link settings, stop)
    {BROX_TEST_TDR, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestTdr (node, result text, stop)
    {BROX_TEST_IP_SECURITY, nullptr, BROX_CALLBACK_ON_TIMER,
     KEP_INVALID_PARAMETER},                                                 // BroxTestIpSecurity (node, parameters, stop)
    {BROX_TEST_MODEM, nullptr, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestModem (node, stop)
    {BROX_TEST_XRQ, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestXrq (node)
    {BROX_TEST_LOOPBACK, nullptr, BROX_CALLBACK_ON_TIMER, 0},               // BroxPreconfiguredLoopbackTest (node, stop)
    {BROX_TEST_EXTENDED_LOOPBACK, nullptr, BROX_CALLBACK_ON_TIMER, 0},      // BroxPreconfiguredExtendedLoopbackTest (node, stop)
    {BROX_TEST_TSO, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxPreconfiguredTsoTest (node, stop)
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestTxChecksumOffload (node, null, stop)
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestRxChecksumOffload (node, null, stop)
    {BROX_TEST_VLAN, nullptr, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestVlan (node, null, stop)
    {BROX_TEST_QORVIX, nullptr, BROX_CALLBACK_ON_TIMER, 0},                 // BroxTestQorvix (node, null, stop)
    {BROX_TEST_NFS, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestNfs (node, null, stop)
    {BROX_TEST_DCE, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestDceArbiters (node, null, stop)
    {BROX_TEST_RX_QUEUES, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestMultipleRxQueues (node, null, stop)
    {BROX_TEST_QUELLBIND, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestQuellbindOffload (node, null, stop)
    {BROX_TEST_IPSEC, nullptr, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestIpSecOffload (node, null, stop)
    {BROX_TEST_IPSEC_TSO, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestIpSecTsoOffload (node, null, stop)
    {BROX_TEST_TIME_SYNC, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestTimeSyncOffload (node, null, stop)
    {BROX_TEST_RX_FILTERS, nullptr, BROX_CALLBACK_ON_TIMER, 0},             // BroxPreconfiguredRxFilterTest (node, stop)
    {BROX_TEST_TUPLE_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestTupleOffload (node, null, stop)
    {BROX_TEST_SCTP_CRC_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestSctpTxCrcOffload (node, null, stop)
    {BROX_TEST_BCN_CM_TAG_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},     // BroxTestBcnTx (node, null, stop)
    {BROX_TEST_SHORT_BCN_RX_FILTERS, nullptr, BROX_CALLBACK_ON_TIMER, 0},   // BroxTestBcnRx (node, null, 1, stop)
    {BROX_TEST_BCN_RX_FILTER, nullptr, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestBcnRx (node, null, 2, stop)
    {BROX_TEST_RSC_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},            // BroxTestRscOffload (node, null, stop)
    {BROX_TEST_IOV, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestIov (node, stop)
    {BROX_TEST_FCOE_FEATURES, nullptr, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestFcoeTxRxFeatures (node, null, stop)
    {BROX_TEST_SCTP_RX_CRC_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestSctpRxCrcOffload (node, null, stop)
    {BROX_TEST_RSS_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},            // BroxTestRss (node, null, stop)
    {BROX_TEST_PHY_POWER_DOWN, nullptr, BROX_CALLBACK_ON_TIMER, 0},         // BroxTestPhyPowerDown (node)
    {BROX_TEST_PHY_LINK_DISCONNECT, nullptr, BROX_CALLBACK_ON_TIMER, 0},    // BroxTestLinkDisconnect (node, 1)
    {BROX_TEST_MSIX_INTERRUPTS, nullptr, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestMsixInterrupts (node)
    {BROX_TEST_GORLANCE_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestGorlanceOffload (node, null, stop)
    {BROX_TEST_WAKE_UP_FILTERS, nullptr, BROX_CALLBACK_ON_TIMER, 0},        // BroxRunWakeUpFiltersTest (node, stop)
    {BROX_TEST_HW_ALARMS, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestHwAlarms (node)
    {BROX_TEST_EEE, nullptr, BROX_CALLBACK_ON_TIMER, 0},                    // BroxTestEee (node, null, stop)
    {BROX_TEST_SHADOW_RAM, nullptr, BROX_CALLBACK_ON_TIMER, 0},             // BroxTestShadowRam (node)
    {BROX_TEST_DMAC, nullptr, BROX_CALLBACK_ON_TIMER, 0},                   // BroxTestDmac (node)
    {BROX_TEST_QAV_BANDWIDTH_1Q, nullptr, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestQavBandwidth1Q (node, 0, stop)
    {BROX_TEST_QAV_BANDWIDTH_2Q, nullptr, BROX_CALLBACK_ON_TIMER, 0},       // BroxTestQavBandwidth2Q (node, 0, stop)
    {BROX_TEST_QAV_PRIORITY, nullptr, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestQavPriority (node, 0, stop)
    {BROX_TEST_QAV_FETCH_CONST_TIME, nullptr, BROX_CALLBACK_ON_TIMER, 0},   // BroxTestQavFetchConstTime (node, 0, stop)
    {BROX_TEST_NVM_SECURITY, nullptr, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestFlashSecurity (node)
    {BROX_TEST_SWITCH_LOOPBACK, nullptr, BROX_CALLBACK_ON_TIMER, 0},        // BroxPreconfiguredSwitchLoopbackTest (node, stop)
    {BROX_TEST_NVGRE_FILTERING, nullptr, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestNvgreFiltering (node, null, stop)
    {BROX_TEST_NVGRE_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestNvgreOffload (node, null, stop)
    {BROX_TEST_VXLAN_FILTERING, nullptr, BROX_CALLBACK_ON_TIMER, 0},        // BroxTestVxlanFiltering (node, null, stop)
    {BROX_TEST_VXLAN_OFFLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},          // BroxTestVxlanOffload (node, null, stop)
    {BROX_TEST_PUSH_MODE, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestPushMode (node, stop)
    {BROX_TEST_RDMA, nullptr, BROX_CALLBACK_ON_TIMER, 0},                   // BroxPreconfiguredPeBasicTest (node)
    {BROX_TEST_FLASH, nullptr, BROX_CALLBACK_ON_TIMER, 0},                  // BroxTestFlash (node)
    {BROX_TEST_NVM_AUTOLOAD, nullptr, BROX_CALLBACK_ON_TIMER, 0},           // BroxTestAutoload (node, stop)
    {BROX_TEST_PCS_PHY_LOOPBACK, nullptr, BROX_CALLBACK_ON_NODE, 0},        // BroxPreconfiguredPcsPhyLoopbackTest (node, stop)
    {BROX_TEST_PORT_VLAN, nullptr, BROX_CALLBACK_ON_TIMER, 0},              // BroxTestPortVlan (node, null, stop)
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

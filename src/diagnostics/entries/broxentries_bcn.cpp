// The BCN receive tests: the family's receive hook run once (the short
// form) or over all eight passes, on an adapter whose EtherType filters
// the access layer can program.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kShortFormPass = 4;
constexpr uint32_t kFullFormPasses = 8;
constexpr uint32_t kLoopedLinkSettleMs = 100;

BROX_TXRX_PARAMETERS BcnRxParameters()
{
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketCountLimit = 100;
    parameters.PacketsToSend = 1;
    parameters.PacketsToReceive = 1;
    parameters.PacketSize = 60;
    parameters.PacketFormat = 0xFF020000u;
    parameters.ClearStatsCounts = 1;
    parameters.ConfirmEveryTransmit = 1;
    return parameters;
}

// One pass: without the caller's link settings the link is looped the
// family's preferred way for the hook and put back after it.
KEP_STATUS RunPass(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                   uint32_t Pass, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Node->TestProgress = 1;
    (void)BroxClearStatistics(Node);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    KEP_LINK_SETTINGS looped = {};
    uint32_t savedLoopback = 0;
    if (LinkSettings == nullptr) {
        (void)KepGetLinkSettings(handle, &looped);
        savedLoopback = looped.LoopbackMode;
        looped.LoopbackMode = uint32_t(Node->PreferredLoopbackMode);
        (void)KepResetLink(handle, &looped, nullptr);
        KepDelayMilliseconds(kLoopedLinkSettleMs);
    }
    const KEP_STATUS status =
        _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestBcnRx>(Node, false, Parameters, Pass, StopFlag);
    if (LinkSettings == nullptr) {
        looped.LoopbackMode = savedLoopback;
        (void)KepResetLink(handle, &looped, nullptr);
    }
    Node->TestProgress = 0;
    return status;
}

}  // namespace

KEP_STATUS BroxTestBcnRx(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Mode, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nBCN RX Test Beginning\n");
    if (StopFlag != nullptr) {
        *StopFlag = 0;
    }
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_TXRX_PARAMETERS parameters = BcnRxParameters();
    KEP_STATUS status = KepSetupEthertypeFilter(Node->AdapterHandle, 0, 0, 0, 0);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        (void)KepResetAdapter(Node->AdapterHandle);
        const uint32_t first = Mode == BROX_BCN_RX_SHORT ? kShortFormPass : 0;
        const uint32_t last = Mode == BROX_BCN_RX_SHORT ? kShortFormPass : kFullFormPasses - 1;
        status = KEP_SUCCESS;
        for (uint32_t pass = first; pass <= last && status == KEP_SUCCESS; pass++) {
            status = RunPass(Node, &parameters, LinkSettings, pass, StopFlag);
        }
        (void)KepStopAdapter(Node->AdapterHandle);
    }
    _BroxPrintTestEnd("BCN RX Test ending", status);
    return status;
}

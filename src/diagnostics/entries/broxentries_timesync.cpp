// The time-sync and time-to-link entries: the adapter's time-sync set up
// and the family's primary or secondary engine run; the family's
// time-to-link hook, else the library's own measurement.
#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxdiag_txrx.h"
#include "broxdiag_engine.h"
#include "broxeng_timesync.h"
#include "broxfeatures.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptimesync.h"

namespace {
constexpr uint8_t kSdpPinValue = 1;
} // namespace

KEP_STATUS BroxTestTimesync(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return 1;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (!KepIsOffloadSupported(handle, BROX_TIMESYNC_OFFLOADS)) {
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    _BroxSelectTestQueue(Node, &Parameters->TxRx, true);
    _BroxSelectTestQueue(Node, &Parameters->TxRx, false);
    (void)KepSetTimesyncMode(handle, Parameters->Mode);
    (void)KepSetTimesyncClockPeriod(handle, Parameters->ClockPeriodValue,
                                    static_cast<uint32_t>(Parameters->ClockPeriodExponent));
    if (Parameters->SdpOutput != 0 &&
        KepSetSdpClockOutput(handle, Parameters->SdpFrequency, static_cast<int32_t>(Parameters->SdpFrequencyExponent),
                             kSdpPinValue) != KEP_SUCCESS) {
        Parameters->SdpOutput = 0;
    }
    (void)_BroxStartAdapterForTest(Node, &Parameters->TxRx, nullptr, true);
    Node->TestProgress = 1;
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    if (Parameters->Mode != BROX_TIMESYNC_MODE_PRIMARY) {
        if (Node->Functions.FuncTestTimesyncSecondary != nullptr) {
            status = Node->Functions.FuncTestTimesyncSecondary(Node, Parameters, StopFlag);
        }
    } else if (Node->Functions.FuncTestTimesyncPrimary != nullptr) {
        status = Node->Functions.FuncTestTimesyncPrimary(Node, Parameters, StopFlag);
    }
    Node->TestProgress = 0;
    return status;
}

uint32_t BroxTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout)
{
    if (Node == nullptr) {
        return 0;
    }
    if (Node->Functions.FuncTestTimeToLink != nullptr) {
        uint32_t milliseconds = 0;
        const KEP_STATUS status = Node->Functions.FuncTestTimeToLink(Node, LinkSettings, Timeout, &milliseconds);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            KepDebugPrint(BROX_DEBUG_TEST_LINES, "Time To Link Test ending returning %08x - %s\n", status,
                          KepGetStatusCodeTextOrEmpty(status));
            return milliseconds;
        }
    }
    return _BroxGenericTestTimeToLink(Node, LinkSettings, nullptr);
}

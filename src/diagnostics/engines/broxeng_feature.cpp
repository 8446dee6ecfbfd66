// The throughput sample, the line-loopback hold and the wait for a bridge
// control frame.
#include "broxeng_feature.h"

#include <cstring>

#include "broxdiag_engine.h"
#include "broxeng_txrx_i.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kMegabitShift = 20;
constexpr uint32_t kLineLoopbackPollMs = 250;
constexpr uint32_t kDebugLinkChange = 0x2000u;
constexpr uint32_t kControlFrameBuffer = 2048;
constexpr uint8_t kBridgeGroupAddress[6] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x00};

// Bits per second of a byte difference over a time-stamp difference.
double BitsPerSecond(uint64_t Bytes, uint64_t PreviousBytes, uint64_t Elapsed, uint64_t PerMillisecond)
{
    const double bytes = static_cast<double>(Bytes) - static_cast<double>(PreviousBytes);
    return static_cast<double>(PerMillisecond) * bytes * 1000.0 / static_cast<double>(Elapsed) * 8.0;
}
} // namespace

KEP_STATUS _BroxGenericUpdateThroughput(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint64_t *c = Node->Statistics.Counters;
    c[BROX_STATISTIC_SAMPLE_TIME_STAMP] = KepGetTimeStamp();
    if (Node->Functions.FuncGetTransmittedBytes != nullptr) {
        (void)Node->Functions.FuncGetTransmittedBytes(Node, &c[BROX_STATISTIC_TX_BYTES]);
    }
    if (Node->Functions.FuncGetReceivedBytes != nullptr) {
        (void)Node->Functions.FuncGetReceivedBytes(Node, &c[BROX_STATISTIC_RX_BYTES]);
    }
    c[BROX_STATISTIC_TOTAL_MBITS_PER_SECOND] = 0;
    const uint64_t now = c[BROX_STATISTIC_SAMPLE_TIME_STAMP];
    const uint64_t before = c[BROX_STATISTIC_PREVIOUS_TIME_STAMP];
    if (now == before) {
        return KEP_SUCCESS;
    }
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    const double tx = BitsPerSecond(c[BROX_STATISTIC_TX_BYTES], c[BROX_STATISTIC_PREVIOUS_TX_BYTES], now - before, perMs);
    const double rx = BitsPerSecond(c[BROX_STATISTIC_RX_BYTES], c[BROX_STATISTIC_PREVIOUS_RX_BYTES], now - before, perMs);
    c[BROX_STATISTIC_TX_BITS_PER_SECOND] = static_cast<uint64_t>(tx);
    c[BROX_STATISTIC_RX_BITS_PER_SECOND] = static_cast<uint64_t>(rx);
    c[BROX_STATISTIC_TX_MBITS_PER_SECOND] = c[BROX_STATISTIC_TX_BITS_PER_SECOND] >> kMegabitShift;
    c[BROX_STATISTIC_RX_MBITS_PER_SECOND] = c[BROX_STATISTIC_RX_BITS_PER_SECOND] >> kMegabitShift;
    c[BROX_STATISTIC_TOTAL_MBITS_PER_SECOND] = c[BROX_STATISTIC_TX_MBITS_PER_SECOND] + c[BROX_STATISTIC_RX_MBITS_PER_SECOND];
    c[BROX_STATISTIC_PREVIOUS_TX_BYTES] = c[BROX_STATISTIC_TX_BYTES];
    c[BROX_STATISTIC_PREVIOUS_RX_BYTES] = c[BROX_STATISTIC_RX_BYTES];
    c[BROX_STATISTIC_PREVIOUS_TIME_STAMP] = now;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxGenericTestLineLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
    KEP_STATUS result = KEP_SUCCESS;
    while (!BroxStopRequested(StopFlag)) {
        // The periodic callback between polls is the caller's way in: the
        // OS layer runs a test to its end on the caller's thread.
        _BroxDetermineAndRunTxRxCallback(Node);
        if (BroxStopRequested(StopFlag)) {
            break;
        }
        if (KepHasLinkChanged(handle)) {
            KepDebugPrint(kDebugLinkChange, "Link changed interrupt - querying\n");
            std::memset(&Node->LinkState, 0, sizeof Node->LinkState);
            (void)KepGetLinkState(handle, &Node->LinkState);
            result = KepSetLineLoopback(handle, true);
            if (result == KEP_STATUS_NOT_IMPLEMENTED) {
                break;
            }
        }
        KepDelayMilliseconds(kLineLoopbackPollMs);
    }
    (void)KepSetLineLoopback(handle, false);
    (void)KepStopAdapter(handle);
    return result;
}

KEP_STATUS _BroxWaitForControlFrame(KEP_ADAPTER_HANDLE *Handle, uint32_t TimeoutMilliseconds, uint8_t *Found,
                                    int32_t *StopFlag)
{
    if (Handle == nullptr || Found == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    *Found = 0;
    BroxBuffer buffer = BroxAllocateBuffer(kControlFrameBuffer);
    if (!buffer) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (KepResetAdapter(*Handle) != KEP_SUCCESS || KepSetReceiveUnit(*Handle, true) != KEP_SUCCESS) {
        return BROX_STATUS_ADAPTER_NOT_READY;
    }
    const uint64_t timeout = TimeoutMilliseconds == 0 ? BROX_CONTROL_FRAME_DEFAULT_TIMEOUT_MS : TimeoutMilliseconds;
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    const uint64_t start = KepGetTimeStamp();
    while (!BroxStopRequested(StopFlag) && perMs != 0 && (KepGetTimeStamp() - start) / perMs < timeout) {
        uint32_t length = kControlFrameBuffer;
        if (KepReceiveData(*Handle, buffer.get(), &length, nullptr) == KEP_SUCCESS && length >= 6 &&
            std::memcmp(buffer.get(), kBridgeGroupAddress, 6) == 0) {
            *Found = 1;
            break;
        }
        KepDelayMilliseconds(1);
    }
    return KEP_SUCCESS;
}

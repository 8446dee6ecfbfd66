// The link as a test sees it: whether it may be used now (up, or a
// loopback that needs no partner), polled until it is, and the periodic
// test callback that runs between the polls.
#include <cstring>

#include "broxdiag_engine.h"
#include "keplink.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kPollIntervalMs = 100;
constexpr uint32_t kIgnoredLinkWaitMs = 5000;
constexpr uint32_t kSettleMs = 1000;

// Loopback modes in which no link partner is needed: the MAC loopback, the
// transceiver loopback and the modes from 5 on; the PHY loopback, unless the
// generation's PHY loopback needs the link.
bool LoopbackCountsAsLink(uint32_t Loopback, uint64_t MacType)
{
    if (Loopback == KEP_LOOPBACK_MAC || Loopback == KEP_LOOPBACK_TRANSCEIVER || (Loopback >= 5 && Loopback <= 7)) {
        return true;
    }
    return Loopback == KEP_LOOPBACK_PHY && !KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_PHY_LOOPBACK_NEEDS_LINK);
}
} // namespace

bool _BroxCheckForValidLinkState(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    std::memset(&Node->LinkState, 0, sizeof Node->LinkState);
    (void)KepGetLinkState(Node->AdapterHandle, &Node->LinkState);
    const bool up = BroxLinkStateField(&Node->LinkState, KEP_LINK_STATE_OFFSET_LINK_UP) != 0;
    const uint32_t speed = BroxLinkStateField(&Node->LinkState, KEP_LINK_STATE_OFFSET_SPEED);
    const uint32_t loopback = BroxLinkStateField(&Node->LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK);
    const bool valid = up || LoopbackCountsAsLink(loopback, macType);
    KepDebugPrint(BROX_DEBUG_LINK_CHECK,
                  "_BroxCheckForValidLinkState - link: %s, speed: 0x%x, loopback: 0x%x, returning %s\n",
                  up ? "TRUE" : "FALSE", speed, loopback, valid ? "TRUE" : "FALSE");
    return valid;
}

bool _BroxPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Warning: %s called with invalid Adapter parameter\n",
                      "_BroxPollForValidLink");
        return false;
    }
    if (Node->Functions.FuncPollForValidLink != nullptr) {
        return Node->Functions.FuncPollForValidLink(Node, StopFlag, TimeoutMilliseconds);
    }
    return _BroxPollLinkStateUntilValid(Node, StopFlag, TimeoutMilliseconds);
}

bool _BroxPollLinkStateUntilValid(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds)
{
    int32_t localStop = 0;
    if (StopFlag == nullptr) {
        StopFlag = &localStop;
    }
    const uint64_t timeout = TimeoutMilliseconds == 0 ? BROX_DEFAULT_LINK_TIMEOUT_MS : TimeoutMilliseconds;
    const uint64_t start = KepGetTimeStamp();
    while (*StopFlag != BROX_STOP_NOW) {
        KepDelayMilliseconds(kPollIntervalMs);
        _BroxDetermineAndRunTxRxCallback(Node);
        const bool valid = _BroxCheckForValidLinkState(Node);
        const uint64_t perMs = KepGetTimeStampsPerMillisecond();
        const uint64_t elapsed = perMs == 0 ? timeout : (KepGetTimeStamp() - start) / perMs;
        if (valid || elapsed >= timeout) {
            return valid;
        }
    }
    return false;
}

bool _BroxPollForValidLinkState(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds,
                                bool IgnoreLink)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxPollForValidLinkState");
    bool up = true;
    if (IgnoreLink) {
        KepDelayMilliseconds(kIgnoredLinkWaitMs);
        KepDelayMilliseconds(kSettleMs);
    } else {
        up = _BroxPollForValidLink(Node, StopFlag, TimeoutMilliseconds);
        if (up) {
            KepDelayMilliseconds(kSettleMs);
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting %s with link state %s\n", "_BroxPollForValidLinkState",
                  up ? "up" : "down");
    return up;
}

void _BroxDetermineAndRunTxRxCallback(BROX_ADAPTER_NODE *Node)
{
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    if (perMs == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxDetermineAndRunTxRxCallback: Kep returned 0 TimestampsPerMicrosecond\n");
        return;
    }
    BROX_TXRX_CALLBACK &callback = Node->TxRxCallback;
    if (callback.IntervalMilliseconds == 0 || callback.Function == nullptr) {
        return;
    }
    const uint64_t now = KepGetTimeStamp();
    if (static_cast<uint32_t>((now - callback.LastRun) / perMs) < callback.IntervalMilliseconds) {
        return;
    }
    callback.Function(callback.Argument);
    callback.LastRun = KepGetTimeStamp();
}

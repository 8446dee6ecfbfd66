// The time-to-link measurement: the adapter and its link reset, the time
// until the link is up and stays up through five checks 600 ms apart.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kMainLoops = 5;
constexpr uint32_t kFlopChecks = 5;
constexpr uint32_t kFlopCheckWaitMs = 600;

// Link up and quiet: the time it came up; false when it never did (Failed)
// or flopped during the checks.
bool LinkComesUpQuietly(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint64_t *UpAt, bool *Failed)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Polling for valid link");
    if (!_BroxPollForValidLink(Node, StopFlag, 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "No link obtained, failing test\n");
        *Failed = true;
        return false;
    }
    *UpAt = KepGetTimeStamp();
    (void)KepHasLinkChanged(Node->AdapterHandle);
    for (uint32_t check = 1; check <= kFlopChecks; check++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Starting Link Flop Check loop %d of 5.\n", check);
        if (KepHasLinkChanged(Node->AdapterHandle)) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Link Flopped, restarting link check\n");
            return false;
        }
        KepDelayMilliseconds(kFlopCheckWaitMs);
    }
    return true;
}
} // namespace

uint32_t _BroxGenericTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "\nBeginning Time To Link Test\n");
    if (Node == nullptr) {
        return BROX_TIME_TO_LINK_FAILED;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_LINK_SETTINGS settings = {};
    KepDebugPrint(BROX_DEBUG_ENGINE, "Resetting Adapter\n");
    (void)KepResetAdapter(handle);
    if (LinkSettings != nullptr) {
        settings = *LinkSettings;
    } else {
        (void)KepGetLinkSettings(handle, &settings);
    }
    const uint64_t start = KepGetTimeStamp();
    KepDebugPrint(BROX_DEBUG_ENGINE, "Resetting Link on Adapter\n");
    (void)KepResetLink(handle, &settings, nullptr);
    int32_t localStop = 0;
    int32_t *stop = StopFlag != nullptr ? StopFlag : &localStop;
    uint32_t result = BROX_TIME_TO_LINK_FAILED;
    for (uint32_t loop = 1; loop <= kMainLoops; loop++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Starting main TTL Loop %d of 5 max\n", loop);
        uint64_t upAt = 0;
        bool failed = false;
        if (LinkComesUpQuietly(Node, stop, &upAt, &failed)) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Link didn't flop, exiting with pass\n");
            const uint64_t perMs = KepGetTimeStampsPerMillisecond();
            result = perMs != 0 ? static_cast<uint32_t>((upAt - start) / perMs) : 0;
            break;
        }
        if (failed) {
            break;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Time To Link Test ending returning %d milliseconds\n",
                  static_cast<int32_t>(result));
    return result;
}

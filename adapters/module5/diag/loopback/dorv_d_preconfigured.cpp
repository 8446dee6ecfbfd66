// The 40-gigabit preconfigured loopback test: the library's PHY or MAC
// loopback test on the family's own parameter set, the link put back as it
// was with no loopback afterwards; and the family's link poll, whose
// time-out is longer on the 25-gigabit controllers.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxentries_family_preset.h"
#include "devicegen_i.h"
#include "dorv_d_facts.h"
#include "dorv_d_loopback.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepos_debug.h"

namespace {

// The link's time-outs in milliseconds when the caller gives none.
constexpr uint32_t k25GigabitLinkTimeoutMs = 120000;
constexpr uint32_t kLinkTimeoutMs = 20000;

}  // namespace

// The families' preconfigured set: larger random packets, a missing packet
// the engine's to retry.
BROX_TXRX_PARAMETERS _BroxDorvPreconfiguredParameters(void) { return BroxFamilyPreconfiguredLoopbackPreset(); }

KEP_STATUS _BroxDorvPerformPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Tso,
                                                     int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvPerformPreconfiguredLoopbackTest");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_LINK_SETTINGS saved = {};
    (void)KepGetLinkSettings(handle, &saved);
    const BROX_TXRX_PARAMETERS parameters = _BroxDorvPreconfiguredParameters();
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    if (Tso) {
        // The extended loopback is the library's preconfigured TSO test.
        status = BroxPreconfiguredTsoTest(Node, StopFlag);
        KepDebugPrint(BROX_DEBUG_ENGINE, "TSO test function returned %08x\n", status);
    } else {
        if (Phy != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Running PHY loopback\n");
            status = BroxTestPhyLoopback(Node, nullptr, 0, nullptr, StopFlag, parameters);
        } else {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Running MAC loopback\n");
            status = BroxTestMacLoopback(Node, nullptr, 0, nullptr, StopFlag, parameters);
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Loopback function returned %08x\n", status);
    }
    (void)KepSetResetDelay(handle, 0);
    saved.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, &saved, nullptr);
    (void)KepStopAdapter(handle);
    return status;
}

KEP_STATUS _BroxDorvPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxDorvPerformPreconfiguredLoopbackTest(Node, Phy, false, StopFlag);
}

KEP_STATUS _BroxDorvPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxDorvPerformPreconfiguredLoopbackTest(Node, Phy, true, StopFlag);
}

bool _BroxDorvPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvPollForValidLink");
    if (Node == nullptr) {
        return false;
    }
    uint64_t timeout = TimeoutMilliseconds;
    if (timeout == 0) {
        const DORV_DIAG_FACTS facts = _BroxDorvGetFacts(Node);
        timeout = (_BroxDorvDeviceGroups(facts.DeviceId) & DORV_DIAG_25G) != 0 ? k25GigabitLinkTimeoutMs
                                                                                : kLinkTimeoutMs;
    }
    return _BroxPollLinkStateUntilValid(Node, StopFlag, static_cast<uint32_t>(timeout));
}

// The time-sync support test of the later 10-gigabit generations: the
// library's test, run in the loopback the adapter's tests offer when the
// caller brings no link settings.
#include "broxdiag_engine.h"
#include "broxfamilyhooks.h"
#include "broxfeatures.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_d_facts.h"
#include "tesk_d_timing.h"

namespace {

// The loopback mode for the defaults: the transceiver loopback on the
// J47EM PHYs when the adapter offers that test, else the PHY loopback when
// it offers that one and the PHY is not an external one; otherwise the
// defaults' own mode.
uint32_t DefaultLoopbackMode(BROX_ADAPTER_NODE *Node, uint32_t Mode)
{
    const uint32_t phyType = _BroxTeskGetFacts(Node).PhyType;
    if (BroxIsTestSupported(Node, BROX_TEST_TRANSCEIVER_LOOPBACK)) {
        return phyType == TESK_DIAG_PHY_J47EM_X || phyType == TESK_DIAG_PHY_J47EM_A ? KEP_LOOPBACK_TRANSCEIVER : Mode;
    }
    if (BroxIsTestSupported(Node, BROX_TEST_PHY_LOOPBACK) && phyType != TESK_DIAG_PHY_EXTERNAL) {
        return KEP_LOOPBACK_PHY;
    }
    return Mode;
}

}  // namespace

KEP_STATUS _BroxTeskTestTimeSyncOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KEP_LINK_SETTINGS defaults = {};
    if (LinkSettings == nullptr) {
        if (_BroxGetDefaultLinkSettings(Node, &defaults) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Unable to get link settings!\n");
            return BROX_STATUS_TIMESYNC_TEST_FAILED;
        }
        defaults.LoopbackMode = DefaultLoopbackMode(Node, defaults.LoopbackMode);
        LinkSettings = &defaults;
    }
    return _BroxGenericTestTimeSync(Node, Parameters, LinkSettings, StopFlag);
}

// The 10-gigabit preconfigured loopback tests: the library's MAC,
// transceiver or PHY loopback test, or its TSO test, on the families'
// preconfigured parameter set.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxentries_family_preset.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "tesk_d_loopback.h"

namespace {

// The missing packets this family's preconfigured tests allow.
constexpr uint32_t kMaxMissingPackets = 10;

}  // namespace

BROX_TXRX_PARAMETERS _BroxTeskPreconfiguredParameters(void)
{
    BROX_TXRX_PARAMETERS parameters = BroxFamilyPreconfiguredLoopbackPreset();
    parameters.DiagTestMaxMissingPackets = kMaxMissingPackets;
    return parameters;
}

KEP_STATUS _BroxTeskPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Tso, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = {};
    (void)KepGetLinkSettings(Node->AdapterHandle, &settings);
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxTeskPreconfiguredLoopbackTest\n");
    const BROX_TXRX_PARAMETERS parameters = _BroxTeskPreconfiguredParameters();
    if (Tso) {
        const KEP_STATUS status = BroxPreconfiguredTsoTest(Node, StopFlag);
        KepDebugPrint(BROX_DEBUG_ENGINE, "TSO test function returned %08x\n", status);
        return status;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (Phy == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running MAC loopback\n");
        status = BroxTestMacLoopback(Node, nullptr, 0, nullptr, StopFlag, parameters);
    } else if (KepGetMediaType(Node->AdapterHandle) != KEP_MEDIA_COPPER) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running Transceiver loopback\n");
        status = BroxTestTcvrLoopback(Node, nullptr, 0, nullptr, StopFlag, parameters);
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running PHY loopback\n");
        status = BroxTestPhyLoopback(Node, nullptr, 0, nullptr, StopFlag, parameters);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Loopback function returned %08x\n", status);
    return status;
}

KEP_STATUS _BroxTeskPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxTeskPreconfiguredLoopbackTest(Node, Phy, false, StopFlag);
}

KEP_STATUS _BroxTeskPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag)
{
    return _BroxTeskPreconfiguredLoopbackTest(Node, Phy, true, StopFlag);
}

// The 40-gigabit cable test of the BASE-T boards, whose external PHY's
// firmware measures the cable: with the PHY taken from the firmware's link
// management, the library's external-PHY test gives each pair's length and
// whether the cable is good, and the PHY's cable status tells a bad
// cable's faults.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "dorv_d_features.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"

KEP_STATUS _BroxDorvGetCableQualityAq(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering function _BroxDorvGetCableQualityAq ...");
    if (Node == nullptr || Quality == nullptr || Details == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepAcquirePhyInterface(handle) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't disable FW link management for Cable Test!\n");
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    const KEP_STATUS status = _BroxExternalPhyCableQuality(Node, Quality, Details);
    if (status == KEP_SUCCESS && Details->FaultyPairs == 0) {
        // No faulty pair: no worst fault either.
        Details->WorstFault = BROX_CABLE_FAULT_NONE;
        Details->WorstDistance = 0;
    }
    (void)KepReleasePhyInterface(handle);
    return status;
}

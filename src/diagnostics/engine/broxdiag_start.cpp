// Preparing an adapter for a test: reset or start, link reset, offloads,
// the node's copy of the link state, the units and the K1 power state; the
// family's default link settings and its preferred loopback.
#include <cstring>

#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "kepbytes.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

uint32_t BroxLinkStateField(const KEP_LINK_STATE *State, uint32_t Offset) { return KepGetLe32(State->Bytes + Offset); }

namespace {
void RefreshLinkState(BROX_ADAPTER_NODE *Node)
{
    std::memset(&Node->LinkState, 0, sizeof Node->LinkState);
    (void)KepGetLinkState(Node->AdapterHandle, &Node->LinkState);
}
} // namespace

KEP_STATUS _BroxStartAdapterForTest(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, bool EnableTransmitAndReceive)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Parameters != nullptr && (Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData)) {
        _BroxShuffleRandomPermutation(Node, 0);
    }
    if (Parameters == nullptr || !Parameters->DontResetAdapter) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Resetting adapter\n");
        if (KepResetAdapter(handle) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Can't reset adapter\n");
        }
    } else if (Parameters->DontStartAdapter) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Skipping adapter reset and start\n");
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Starting adapter\n");
        if (KepStartAdapter(handle) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Can't start adapter\n");
        }
    }
    if (LinkSettings != nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Resetting link\n");
        (void)KepResetLink(handle, LinkSettings, nullptr);
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxStartAdapterForTest: Skipping link reset\n");
    }
    bool offloadFailed = false;
    if (Parameters != nullptr) {
        offloadFailed = KepSetOffloadMode(handle, Parameters->EnableOffloads) != KEP_SUCCESS;
    }
    RefreshLinkState(Node);
    if (EnableTransmitAndReceive) {
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
    }
    if (KepMacTypeHasTraits(KepGetMacType(handle), KEP_MAC_TRAIT_K1_POWER_STATE) && Parameters != nullptr && Parameters->DisableK1) {
        (void)KepConfigureK1(handle, false);
    }
    return offloadFailed ? BROX_START_OFFLOAD_MODE_FAILED : KEP_SUCCESS;
}

KEP_STATUS _BroxGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Settings, 0, sizeof *Settings);
    if (Node->Functions.FuncGetDefaultLinkSettings == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return Node->Functions.FuncGetDefaultLinkSettings(Node, Settings);
}

KEP_STATUS _BroxSetPreferredLoopbackMode(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS preferred = {};
    if (Settings == nullptr) {
        if (Node->PreferredLoopbackMode == 0) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
        preferred.ForcedSpeedDuplex = BROX_LOOPBACK_FORCED_SPEED;
        preferred.LoopbackMode = static_cast<uint32_t>(Node->PreferredLoopbackMode);
        Settings = &preferred;
    }
    const KEP_STATUS status = KepResetLink(Node->AdapterHandle, Settings, nullptr);
    return status == KEP_STATUS_NO_LINK ? KEP_SUCCESS : status;
}

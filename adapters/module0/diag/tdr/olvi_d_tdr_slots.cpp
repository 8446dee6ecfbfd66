// Which cable routines a 1-gigabit node's slots 44 and 82 get: by the PHY
// type, then by the MAC id, on copper ports opened for the test resources.
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_tdr.h"
#include "olvi_d_tdr_nistrum.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

// The PHY types (the shared code's) whose Nistrum TDR outranks the MAC id.
constexpr uint32_t kPhyNistrumA = 4;
constexpr uint32_t kPhyNistrumB = 6;
constexpr uint32_t kPhyZav = 7;

struct CableSlots {
    KEP_STATUS (*Quality)(BROX_ADAPTER_NODE *, uint32_t *, BROX_CABLE_QUALITY *);
    KEP_STATUS (*Test)(BROX_ADAPTER_NODE *, char *, int32_t *);
};

// The PHY-type and older MAC-id rules, first match.
CableSlots FirstRule(uint64_t MacId, uint32_t PhyType)
{
    if (PhyType == kPhyNistrumA || PhyType == kPhyNistrumB) {
        return {_BroxOlviNistrumGetCableQuality, _BroxOlviTdrTest};
    }
    if (MacId == KEP_MAC_TYPE_1G_7 || MacId == KEP_MAC_TYPE_1G_8 || MacId == KEP_MAC_TYPE_1G_30) {
        return {_BroxM88GetCableQuality, _BroxOlviConnectionTest};
    }
    if (PhyType == OLVI_PHY_TYPE_BRAKKEL_EXT) {
        return {_BroxOlviQ67GetCableQuality, _BroxOlviTdrTest};
    }
    if (PhyType == kPhyZav) {
        return {_BroxOlviZavGetCableQuality, _BroxOlviZavTdrTest};
    }
    // The 88EC022, Ath and LSI PHYs (PHY types 8 to 13).
    if (PhyType == OLVI_PHY_TYPE_STREVAN) {
        return {_BroxOlvi88EC022GetCableQuality, _BroxOlviTdrTest};
    }
    if (PhyType == OLVI_PHY_TYPE_ATH) {
        return {_BroxZbtAthGetCableQuality, _BroxOlviTdrTest};
    }
    if (PhyType >= OLVI_PHY_TYPE_BRENNOCH && PhyType <= OLVI_PHY_TYPE_BRENNOCH_LAST) {
        return {_BroxZbtLsiGetCableQuality, _BroxOlviTdrTest};
    }
    return {};
}

} // namespace

void _BroxOlviInstallCableTests(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) == 0) {
        return;
    }
    (void)_KepOlviInitPhyParamsIfNeeded(handle);
    if (KepGetMediaType(handle) != KEP_MEDIA_COPPER) {
        return;
    }
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(handle));
    const uint32_t phyType = interface != nullptr ? interface->Hw.phy.type : 0;
    const uint64_t macId = KepGetMacType(handle);
    CableSlots slots = FirstRule(macId, phyType);
    if (macId > KEP_MAC_TYPE_1G_68) {
        slots = {_BroxM88GetCableQuality, _BroxOlviTdrTest};
    }
    if (macId == KEP_MAC_TYPE_1G_72) {
        slots = {};
    }
    Node->Functions.FuncGetCableQuality = slots.Quality;
    Node->Functions.FuncTestTdr = slots.Test;
}

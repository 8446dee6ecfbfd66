// The serial-link cable test: the quality of the link in dB, measured by
// the MAC's analog lane, graded by the thresholds of the port's physical
// layers.
#include "tesk_d_tdr_serial.h"

#include "ieee_link_quality.h"
#include "kepos_debug.h"
#include "kepoffload.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kCount = 5;
constexpr uint64_t kSerialLayers = TESK_SERIAL_LINK_LAYERS_LOW | TESK_SERIAL_LINK_LAYERS_HIGH;

// The thresholds of grades 5 down to 1.
constexpr double kLowThresholds[] = {19, 17.5, 16, 15, 14};
constexpr double kHighThresholds[] = {21, 19.5, 18, 17, 16};
constexpr uint32_t kGrades = sizeof kLowThresholds / sizeof kLowThresholds[0];

// The PHY types with a cable test of their own, or none at all.
constexpr uint32_t kOwnCableTest[] = {TESK_DIAG_PHY_COPPER_TDR, TESK_DIAG_PHY_COPPER_AQ, TESK_DIAG_PHY_FW_COPPER,
                                      TESK_DIAG_PHY_EXTERNAL, TESK_DIAG_PHY_EXTERNAL_B};

} // namespace

uint32_t _BroxTeskSerialLinkGrade(uint64_t PhysicalLayers, double QualityDb)
{
    const double *thresholds = (PhysicalLayers & TESK_SERIAL_LINK_LAYERS_LOW) != 0    ? kLowThresholds
                               : (PhysicalLayers & TESK_SERIAL_LINK_LAYERS_HIGH) != 0 ? kHighThresholds
                                                                                      : nullptr;
    if (thresholds == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < kGrades; i++) {
        if (QualityDb > thresholds[i]) {
            return kGrades - i;
        }
    }
    return 0;
}

KEP_STATUS _BroxTeskGetCableQualitySerialLink(BROX_ADAPTER_NODE *Node, uint32_t *Quality, uint32_t *Count)
{
    KepDebugPrint(kCategory, "Entering function _BroxTeskGetCableQualitySerialLink ...");
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    double db = 0;
    const KEP_STATUS status = _IeeeGetSerialLinkQuality(Node, &db);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Count != nullptr) {
        *Count = kCount;
    }
    uint64_t layers = 0;
    (void)KepGetSupportedPhysicalLayer(Node->AdapterHandle, &layers);
    *Quality = _BroxTeskSerialLinkGrade(layers, db);
    return status;
}

KEP_STATUS _BroxTeskSerialLinkCableQualityHook(BROX_ADAPTER_NODE *Node, uint32_t *Quality,
                                               BROX_CABLE_QUALITY *Details)
{
    return _BroxTeskGetCableQualitySerialLink(Node, Quality, Details != nullptr ? &Details->WorstFault : nullptr);
}

bool _BroxTeskTakesSerialLinkCableQuality(const TESK_DIAG_FACTS &Facts)
{
    for (uint32_t type : kOwnCableTest) {
        if (Facts.PhyType == type) {
            return false;
        }
    }
    return (Facts.PhysicalLayers & kSerialLayers) != 0;
}

// Forcing a 1-gigabit port's link speed for a test: 10 and 100 Mb/s by
// the PHY's control register (reset, then the forced speed at full duplex)
// with the MAC's forced speed in CTRL, 1000 Mb/s through a link reset in
// PHY loopback; transmit and receive are then on and the node's counters
// cleared.
#include "broxsupport.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvi_d.h"

namespace {

constexpr uint32_t kSpeed10 = 10;
constexpr uint32_t kSpeed100 = 100;
constexpr uint32_t kSpeed1000 = 1000;
constexpr uint32_t kPhyControl = 0;
// The PHY control words: a reset with the forced speed, then the speed alone (full duplex).
constexpr uint16_t kPhyReset100 = 0xA100;
constexpr uint16_t kPhyForced100 = 0x2100;
constexpr uint16_t kPhyReset10 = 0x8100;
constexpr uint16_t kPhyForced10 = 0x0100;
constexpr uint32_t kPhyStepMs = 10;
constexpr uint32_t kCtrl = 0x0;
constexpr uint32_t kCtrlSpeedBits = 0x0300;  // bits 9:8
constexpr uint32_t kCtrlForced100 = 0x1941;
constexpr uint32_t kCtrlForced10 = 0x1841;
// The family's code of its top speed.
constexpr uint32_t kForcedTopSpeed = 0x80000000u;

void ForceThroughPhy(KEP_ADAPTER_HANDLE Handle, uint16_t Reset, uint16_t Forced, uint32_t CtrlBits)
{
    (void)KepWritePhyRegister16(Handle, kPhyControl, Reset);
    KepDelayMilliseconds(kPhyStepMs);
    (void)KepWritePhyRegister16(Handle, kPhyControl, Forced);
    KepDelayMilliseconds(kPhyStepMs);
    uint32_t ctrl = 0;
    (void)KepReadMacRegister32(Handle, kCtrl, &ctrl);
    (void)KepWriteMacRegister32(Handle, kCtrl, (ctrl & ~kCtrlSpeedBits) | CtrlBits);
}

} // namespace

KEP_STATUS _BroxOlviForceSpeed(BROX_ADAPTER_NODE *Node, uint32_t Speed, BROX_TXRX_PARAMETERS *Parameters)
{
    (void)Parameters;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_LINK_SETTINGS settings = {};
    settings.Size = sizeof settings;
    (void)KepGetLinkSettings(handle, &settings);
    (void)KepStartAdapter(handle);
    switch (Speed) {
    case kSpeed100:
        ForceThroughPhy(handle, kPhyReset100, kPhyForced100, kCtrlForced100);
        break;
    case kSpeed10:
        ForceThroughPhy(handle, kPhyReset10, kPhyForced10, kCtrlForced10);
        break;
    case kSpeed1000:
        settings.ForcedSpeedDuplex = kForcedTopSpeed;
        settings.LoopbackMode = KEP_LOOPBACK_PHY;
        (void)KepResetLink(handle, &settings, nullptr);
        break;
    default:
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    (void)BroxClearStatistics(Node);
    return KEP_SUCCESS;
}

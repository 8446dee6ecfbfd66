// Whether the link of an older-generation 10-gigabit port changed since it
// was last asked: the link-change cause of the interrupt cause register, a
// multispeed-fiber module that lost both link and its module signal, or,
// on the J47EM_x with an external copper PHY, a link change the PHY's
// alarms report (after which the internal link is trained again).
#include "kepmactypes.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_link.h"
#include "tesk_j47em_ops.h"
#include "tesk_mac_generic.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_semaphore.h"

namespace {
constexpr uint32_t kLinkStatusChangeCause = 0x00100000u; // interrupt cause bit 20
constexpr uint32_t kModuleSignal = 0x1u;                 // ESDP bit 0

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}
} // namespace

bool _KepTeskHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return false;
    }
    if ((Read(Handle, TESK_EICR) & kLinkStatusChangeCause) != 0) {
        return true;
    }
    if (hw->phy.multispeed_fiber) {
        return (Read(Handle, TESK_LINKS) & TESK_LINKS_UP) == 0 && (Read(Handle, TESK_ESDP) & kModuleSignal) == 0;
    }
    if (adapter->MacType == KEP_MAC_TYPE_10G_J47EM_X && hw->phy.type == TESK_PHY_TYPE_EXT_10GBASE_T &&
        (hw->phy.alarm_flags & TESK_PHY_ALARM_FLAG_SKIP) == 0) {
        bool changed = false;
        if (tesk_get_ext_phy_alarms(hw, &changed) == TESK_SUCCESS && changed) {
            (void)tesk_setup_internal_phy_link(hw);
        }
        return changed;
    }
    return false;
}

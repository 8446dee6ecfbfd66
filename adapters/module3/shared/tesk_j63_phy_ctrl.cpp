// The J63 PHY-control command; descriptor byte n is parameter byte n - 16.
#include "tesk_j63_phy_ctrl.h"

#include "tesk_common.h"
#include "tesk_j63_aci.h"

namespace {
constexpr uint32_t kPortByte = 0;
constexpr uint32_t kOptionByte = 2;
constexpr uint32_t kCommandByte = 3;
} // namespace

int32_t tesk_aci_set_phy_control(tesk_hw *hw, uint8_t lport, uint8_t command, uint8_t option)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_PHY_CONTROL);
    KepAdminQSetParameter8(&desc, kPortByte, lport);
    KepAdminQSetParameter8(&desc, kOptionByte, option);
    KepAdminQSetParameter8(&desc, kCommandByte, command);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

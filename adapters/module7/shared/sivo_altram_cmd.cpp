// The alternate-structure read of the 100-gigabit shared code.
#include "sivo_altram_cmd.h"

#include "sivo_controlq.h"
#include "sivo_osdep.h"

namespace {
// Parameter offsets (descriptor bytes 16-31).
constexpr uint32_t kParamAddress0 = 0;
constexpr uint32_t kParamValue0 = 4;
constexpr uint32_t kParamAddress1 = 8;
constexpr uint32_t kParamValue1 = 12;
} // namespace

sivo_status sivo_aq_alternate_read(sivo_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0, uint32_t reg_addr1,
                                   uint32_t *reg_val1)
{
    // Both outputs are required, even for a caller interested in one dword, and a null one ends
    // the call before a command is sent.
    if (reg_val0 == nullptr || reg_val1 == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ALTERNATE_READ);
    KepAdminQSetParameter32(&desc, kParamAddress0, reg_addr0);
    // One command carries two independent addresses; they need not be adjacent.
    KepAdminQSetParameter32(&desc, kParamAddress1, reg_addr1);
    sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
    // The values come back in the descriptor that carried the addresses, so on failure the
    // caller's variables keep their old contents.
    if (status == SIVO_SUCCESS) {
        *reg_val0 = KepAdminQGetParameter32(&desc, kParamValue0);
        *reg_val1 = KepAdminQGetParameter32(&desc, kParamValue1);
    }
    return status;
}

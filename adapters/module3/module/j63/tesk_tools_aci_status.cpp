// The texts of the J63 firmware's ACI status codes (the retval of an
// answered command): the firmware's shared return code texts.
#include "kepadminqtext.h"
#include "tesk_i.h"
#include "tesk_tools_aci.h"

namespace {

constexpr const char *kUnknownAciStatus = "Unknown TESK ACI error";

} // namespace

static_assert(TESK_ACI_STATUS_TEXT_COUNT == KEP_ADMINQ_RETURN_CODE_TEXT_COUNT, "every ACI status has a text");

const char *_KepTeskAciStatusText(uint32_t Code)
{
    const char *text = KepAdminqReturnCodeText(Code);
    return text != nullptr ? text : kUnknownAciStatus;
}

const char *_KepTeskGetLastAciStatusText(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_hw *hw = _KepTeskGetHw(Handle);
    return hw != nullptr ? _KepTeskAciStatusText(hw->aci_last_status) : kUnknownAciStatus;
}

// Texts of the shared code's statuses and of the firmware's admin return
// codes, one row a line.
#include "sivo_status.h"

#include "kepadminqtext.h"
#include "sivo_type.h"

namespace {
struct StatusText {
    sivo_status Status;
    const char *Text;
};

const StatusText kSharedCodeTexts[] = {
    {SIVO_SUCCESS, "Success"},
    {SIVO_ERR_PARAM, "Invalid Parameter"},
    {SIVO_ERR_NOT_IMPL, "Not implemented"},
    {SIVO_ERR_NOT_READY, "Not ready"},
    {SIVO_ERR_NOT_SUPPORTED, "Not supported"},
    {SIVO_ERR_BAD_PTR, "Bad pointer"},
    {SIVO_ERR_INVAL_SIZE, "Invalid size"},
    {SIVO_ERR_TIMEOUT, "Timeout"},
    {SIVO_ERR_DEVICE_NOT_SUPPORTED, "Device not supported"},
    {SIVO_ERR_RESET_FAILED, "Reset failed"},
    {SIVO_ERR_FW_API_VER, "Wrong FW API ver"},
    {SIVO_ERR_NO_MEMORY, "No memory"},
    {SIVO_ERR_CFG, "Wrong configuration"},
    {SIVO_ERR_OUT_OF_RANGE, "Out of range"},
    {SIVO_ERR_ALREADY_EXISTS, "Already exists"},
    {SIVO_ERR_DOES_NOT_EXIST, "Does not exist"},
    {SIVO_ERR_IN_USE, "In use"},
    {SIVO_ERR_MAX_LIMIT, "Max limit"},
    {SIVO_ERR_RESET_ONGOING, "Reset ongoing"},
    {SIVO_ERR_HW_TABLE, "HW Table error"},
    {SIVO_ERR_NVM, "NVM Error"},
    {SIVO_ERR_NVM_CHECKSUM, "NVM Checksum error"},
    {SIVO_ERR_BUF_TOO_SHORT, "Buffer is too short"},
    {SIVO_ERR_NVM_BLANK_MODE, "NVM Blank mode"},
    {SIVO_ERR_AQ_ERROR, "Admin Queue error"},
    {SIVO_ERR_AQ_TIMEOUT, "Admin Queue timeout"},
    {SIVO_ERR_AQ_FULL, "Admin Queue is full"},
    {SIVO_ERR_AQ_NO_WORK, "Admin Queue no work"},
    {SIVO_ERR_AQ_EMPTY, "Admin Queue is empty"},
};

static_assert(sizeof(kSharedCodeTexts) / sizeof(kSharedCodeTexts[0]) == 29, "29 shared-code statuses have a text");
static_assert(KEP_ADMINQ_RETURN_CODE_TEXT_COUNT == SIVO_AQ_RC_EACCES_BMCU + 1,
              "every firmware return code has a text");
} // namespace

const char *_KepSivoGetSharedCodeStatusText(sivo_status Status)
{
    for (const StatusText &row : kSharedCodeTexts) {
        if (row.Status == Status) {
            return row.Text;
        }
    }
    return "Unknown Status returned";
}

const char *_KepSivoGetAqErrorText(uint32_t ReturnCode)
{
    const char *text = KepAdminqReturnCodeText(ReturnCode);
    return text != nullptr ? text : "Unknown SIVO AQ error";
}

const char *_KepSivoGetLastAqErrorText(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    const auto *hw = Adapter != nullptr ? static_cast<const sivo_hw *>(Adapter->AdapterInterface) : nullptr;
    return _KepSivoGetAqErrorText(hw != nullptr ? hw->adminq.sq_last_status : SIVO_AQ_RC_OK);
}

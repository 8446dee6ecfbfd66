// The names of the 40-gigabit shared code's statuses for messages.
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_i.h"

namespace {

struct StatusName {
    dorv_status Status;
    const char *Name;
};
constexpr StatusName kStatusNames[] = {
    {DORV_SUCCESS, "Success"},
    {DORV_ERR_NVM, "NVM Error"},
    {DORV_ERR_NVM_CHECKSUM, "NVM Checksum error"},
    {DORV_ERR_CONFIG, "Wrong configuration"},
    {DORV_ERR_PARAM, "Invalid Parameter"},
    {DORV_ERR_DEVICE_NOT_SUPPORTED, "Device not supported"},
    {DORV_ERR_RESET_FAILED, "Reset failed"},
    {DORV_ERR_NO_MEMORY, "No memory"},
    {DORV_ERR_BAD_PTR, "Bad pointer"},
    {DORV_ERR_INVALID_SIZE, "Invalid size"},
    {DORV_ERR_TIMEOUT, "Timeout"},
    {DORV_ERR_ADMIN_QUEUE_ERROR, "Admin Queue error"},
    {DORV_ERR_ADMIN_QUEUE_TIMEOUT, "Admin Queue timeout"},
    {DORV_ERR_BUF_TOO_SHORT, "Buffer is too short"},
    {DORV_ERR_ADMIN_QUEUE_FULL, "Admin Queue is full"},
    {DORV_ERR_ADMIN_QUEUE_NO_WORK, "Admin Queue no work"},
    {DORV_ERR_BAD_NVM_BLANK_MODE, "NVM Blank mode"},
    {DORV_ERR_NOT_IMPLEMENTED, "Not implemented"},
    {DORV_ERR_NOT_READY, "Not ready"},
    {DORV_NOT_SUPPORTED, "Not supported"},
    {DORV_ERR_FIRMWARE_API_VERSION, "Wrong FW API ver"},
};

} // namespace

const char *_KepDorvGetSharedCodeStatusText(dorv_status Status)
{
    for (const StatusName &row : kStatusNames) {
        if (row.Status == Status) {
            return row.Name;
        }
    }
    return "Unknown Status returned";
}

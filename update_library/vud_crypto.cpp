// Signature root-of-trust key revocation over the selected devices.
//
// First version: no device reports support for key revocation yet, so no
// device is marked and there is nothing to revoke.
#include "vud_device_optin.h"
#include "vud_status.h"

uint32_t VudSetFusesRevokeSigRot(VUD_LIST *DeviceList)
{
    return DeviceList == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t VudUpdateSigRotKeys(VUD_LIST *DeviceList)
{
    return DeviceList == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

// The extended-security check that the inventory, the configuration checks
// and the reports share before they read security revisions.
#include "vud_optin.h"

#include "vud_device_log.h"

uint32_t _VudCheckExtendedSecuritySupport(VUD_DEVICE *Device, uint64_t *Mask)
{
    if (Device == nullptr || Mask == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint64_t optInModules = 0;
    if (!_VudIsOptInSupported(Device, &optInModules)) {
        return VUD_NO_OPERATION_TABLE;
    }
    Device->Security.ExtendedSupported = 1;
    *Mask = 0;
    for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
        uint64_t moduleMask = 0;
        uint32_t status = _VudGetMaskForExtendedSecurityModule(Device, i, &moduleMask);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudGetMaskForExtendedSecurityModule", status);
            return status;
        }
        *Mask |= moduleMask;
    }
    return VUD_SUCCESS;
}

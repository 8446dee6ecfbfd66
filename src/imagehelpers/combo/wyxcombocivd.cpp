// Whether a combo option ROM built for a device carries the combination's
// version record (CIVD): every multi-component combination does, and so
// does every option ROM of a 10-gigabit MAC type with the CIVD fact and of
// the 100-gigabit family.
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxcombo.h"
#include "wyxstatus.h"

KEP_STATUS WyxIsCivdRequired(const WYX_IMAGE_TYPE_LIST *Requested, const WYX_4PART_DEVICE_ID *DeviceId,
                             bool *Required)
{
    if (Requested == nullptr || DeviceId == nullptr || Required == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (WyxIsMultiComponentCombo(Requested)) {
        *Required = true;
        return KEP_SUCCESS;
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_VENDOR_INFORMATION identity = {DeviceId->VendorId, DeviceId->DeviceId, DeviceId->SubsystemVendorId,
                                       DeviceId->SubsystemDeviceId, 0, 0};
    uint32_t module = 0;
    bool found = access->FindModuleForDeviceIds(&identity, &module);
    *Required = found && ((module == KEP_MODULE_ID_10G &&
                           KepMacTypeHasFacts(access->GetTeskMacTypeForDeviceIds(DeviceId->VendorId,
                                                                                 DeviceId->DeviceId),
                                              KEP_MAC_FACT_CIVD)) ||
                          module == KEP_MODULE_ID_100G);
    return KEP_SUCCESS;
}

// Whether a combo option ROM built for a device carries the combination's
// version record (CIVD): every multi-component combination does, and so
// does every option ROM of the 10-gigabit MAC type 0x30007 and of the
// 100-gigabit family.
#include "wyxaccess_i.h"
#include "wyxcombo.h"
#include "wyxstatus.h"

namespace {

const uint32_t WyxModuleTenGigabit = 3;
const uint32_t WyxModuleHundredGigabit = 7;
const uint64_t WyxMacTypeWithCivd = 0x30007;

}  // namespace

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
    *Required = found && ((module == WyxModuleTenGigabit &&
                           access->GetTeskMacTypeForDeviceIds(DeviceId->VendorId, DeviceId->DeviceId) ==
                               WyxMacTypeWithCivd) ||
                          module == WyxModuleHundredGigabit);
    return KEP_SUCCESS;
}

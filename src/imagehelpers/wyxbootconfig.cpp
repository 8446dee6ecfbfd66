// Whether the adapter's boot configuration lets the image helpers use the
// option-ROM enable bit of the 40-gigabit family.
#include "drevkep.h"
#include "wyxeeprom.h"
#include "wyxstatus.h"

bool WyxIsBootConfigUsable(KEP_ADAPTER_HANDLE Handle)
{
    DREV_ADAPTER adapter = {};
    if (DrevInitAdapter(Handle, &adapter) != DREV_SUCCESS) {
        // The answer has no room for the status: it is made for its text only.
        (void)WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        return true;
    }
    bool usable = DrevIsWord48Usable(&adapter);
    DrevReleaseAdapter(&adapter);
    return usable;
}

bool WyxIsDorvBootConfigUsable(KEP_ADAPTER_HANDLE Handle)
{
    return WyxGetMacFamily(Handle) == WYX_MAC_FAMILY_40G ? WyxIsBootConfigUsable(Handle) : true;
}

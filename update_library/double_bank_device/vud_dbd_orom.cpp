// The option ROM of a two-bank device: whether it can be updated.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_dbd.h"
#include "vud_dbd_orom.h"

bool _VudDoubleBankDeviceIsOromUpdateSupported(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    if (!_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        return true;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return false;
    }
    const uint64_t mac = KepGetMacType(handle);
    // The 100-gigabit family's recovery capability is read from its shared
    // code's device capabilities, which this build does not discover yet:
    // a discovery that cannot be made answers false.
    return mac != KEP_MAC_TYPE_100G_W26 && mac != KEP_MAC_TYPE_100G_W26_2;
}

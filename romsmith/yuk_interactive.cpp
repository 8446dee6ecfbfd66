// Interactive mode: the run without an action option.
//
// First version of the mode itself: the inventory table and its selection
// prompt need device inventories, which are not built yet. With no device
// matched by the configuration the mode ends as the full mode does (0 when
// an initialization failed, else 19); with matched devices it answers "not
// supported".
#include <cstdio>

#include "romsmith_log.h"
#include "vud_device.h"
#include "yuk.h"

void PrintUpdateWarning(void)
{
    std::printf("\nWARNING: To avoid damage to your device, do not stop the update or reboot or power off the "
                "system during this update.\n");
    if (!VudIsLogOnConsole()) {
        std::printf("Inventory in progress. Please wait ");
        VudStartProgressIndicator();
    }
    std::fflush(stdout);
}

uint32_t InteractiveMode(VUD_LIST *DeviceList)
{
    uint32_t matched = 0;
    uint32_t status = VudCountDeviceNumberByState(DeviceList, VUD_FLAG_MATCHED, &matched);
    if (status != 0) {
        ROMSMITH_LOG_CALL_ERROR("VudCountDeviceNumberByState", status);
        return status;
    }
    uint32_t result = VUD_NOT_SUPPORTED;
    if (matched == 0) {
        uint32_t failed = 0;
        VudCountDeviceNumberByState(DeviceList, VUD_FLAG_INIT_FAILED, &failed);
        result = failed != 0 ? VUD_SUCCESS : VUD_DEVICE_NOT_FOUND;
    }
    if (!VudIsLogOnConsole()) {
        VudStopProgressIndicator();
        std::printf("\n");
        std::fflush(stdout);
    }
    return result;
}

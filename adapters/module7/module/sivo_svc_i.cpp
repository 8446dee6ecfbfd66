// Helpers shared by the module's firmware-service, link and shadow-RAM
// operations.
#include "sivo_svc_i.h"

#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_link.h"

KEP_STATUS _KepSivoTakeFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess, bool *Taken)
{
    *Taken = false;
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw != nullptr && hw->flash_owned) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, WriteAccess);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    *Taken = true;
    return KEP_SUCCESS;
}

void _KepSivoGiveFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken)
{
    if (!Taken) {
        return;
    }
    KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
    (void)KepReleaseFlashOwnership(Handle);
}

int32_t _KepSivoQueryPhyCaps(sivo_port_info *Port, uint8_t ReportMode, sivo_aqc_get_phy_caps_data *Caps)
{
    uint8_t buffer[SIVO_AQC_GET_PHY_CAPS_BUF_SIZE] = {};
    int32_t status = sivo_aq_get_phy_caps(Port, false, ReportMode, buffer, nullptr);
    if (status == SIVO_SUCCESS) {
        sivo_parse_phy_caps(buffer, Caps);
    }
    return status;
}

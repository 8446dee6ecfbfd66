// The generic option-ROM combination of a device (operation slot 40): the
// option-ROM area read whole and parsed by the image helpers.
#include "kepos_memory.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "wyxorom.h"

uint32_t _VudGenGetOromImageCombi(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Device == nullptr || Combo == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t maximum = 0;
    uint32_t status = _VudGetMaximumOromSize(adapter, &maximum);
    if (status != VUD_SUCCESS || maximum == 0) {
        return status;  // an area of size 0 holds no component
    }
    uint8_t *area = nullptr;
    uint32_t size = 0;
    status = _VudReadOromImage(adapter, &area, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadOromImage", status);
    } else {
        KEP_STATUS kepStatus = WyxGetImageTypeFromOprom(area, size, Combo);
        if (kepStatus != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("WyxGetImageTypeFromOprom", kepStatus);
            status = VUD_DEVICE_ERROR;
        }
    }
    if (area != nullptr) {
        KEP_FREE(area);
    }
    return status;
}

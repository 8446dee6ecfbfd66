// Whether the NVM image of a two-bank update carries the configuration of
// the clock synchronizer (DPLL), whose firmware the activation then checks
// for an upgrade.
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_device_image.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_layout.h"
#include "vud_status.h"

namespace {

// The NVM pointer word of the external topology device image (the DPLL
// firmware), and in that image the word whose high byte 0x24 and bit 1 say
// the configuration is there.
constexpr uint32_t kDpllPointerWord = 0x69;
constexpr uint32_t kDpllConfigWord = 6;
constexpr uint16_t kDpllConfigKind = 0x24;
constexpr uint16_t kDpllConfigBit = 0x2;

}  // namespace

uint32_t _VudSivoIsCcuConfigSupported(VUD_DEVICE *Device, bool *Supported)
{
    if (Device == nullptr || Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Supported = false;
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status == VUD_NO_IMAGE_FILE) {
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    uint32_t pointer = 0;
    status = _VudReadNvmPointerFromImage(&image, kDpllPointerWord, &pointer);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("External Topology Device Image Pointer for DPLL FW is not set.\n");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadNvmPointerFromImage", status);
        return status;
    }
    uint16_t word = 0;
    if ((status = _VudGetImageValue16(&image, pointer + kDpllConfigWord, &word)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    *Supported = (word >> 8) == kDpllConfigKind && (word & kDpllConfigBit) != 0;
    return VUD_SUCCESS;
}

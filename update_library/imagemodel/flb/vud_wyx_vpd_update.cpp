// The update of a device's PCI VPD from the VPD templates that the FLB file
// named as its option-ROM image carries.
#include "kepos_memory.h"
#include "vud_file.h"
#include "vud_pfa_log.h"
#include "vud_status.h"
#include "vud_wyx.h"

namespace {

// The FLB file, its VPD data component for the device and the component
// versions; freed on every path.
struct FlbVpdData {
    uint8_t *Flb = nullptr;
    uint32_t FlbSize = 0;
    uint8_t *Templates = nullptr;
    uint32_t TemplatesSize = 0;
    VUD_FLB3_VERSION Versions[VUD_FLB3_COMPONENT_COUNT] = {};
    ~FlbVpdData()
    {
        if (Flb != nullptr) {
            KEP_FREE(Flb);
        }
        if (Templates != nullptr) {
            KEP_FREE(Templates);
        }
    }
};

uint32_t ReadFlb(VUD_DEVICE *Device, FlbVpdData *D)
{
    uint32_t status = _VudReadImageFromFile(Device, Device->Orom.ImagePath, VUD_IMAGE_KIND_OROM, nullptr, &D->FlbSize);
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    if ((D->Flb = static_cast<uint8_t *>(KEP_ALLOCATE(D->FlbSize == 0 ? 1 : D->FlbSize))) == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudReadImageFromFile(Device, Device->Orom.ImagePath, VUD_IMAGE_KIND_OROM, D->Flb, &D->FlbSize)) !=
        VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    if (VudCheckFlb3ImageExistence(D->Flb, D->FlbSize, VUD_FLB3_INDEX_COMBO) != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("VudCheckFlb3ImageExistence", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    status = VudGetFlb3ImageBuffer(Device, D->Flb, D->FlbSize, VUD_FLB3_INDEX_VPD_DATA, true, nullptr, &D->TemplatesSize);
    if (status == VUD_COMPONENT_NOT_FOUND) {
        VudDebugPrint("Cannot find VPD_DATA image in FLB file.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((D->Templates = static_cast<uint8_t *>(KEP_ALLOCATE(D->TemplatesSize == 0 ? 1 : D->TemplatesSize))) == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = VudGetFlb3ImageBuffer(Device, D->Flb, D->FlbSize, VUD_FLB3_INDEX_VPD_DATA, true, D->Templates,
                                        &D->TemplatesSize)) != VUD_SUCCESS) {
        return status;
    }
    status = VudGetFlb3ComponentsVersions(Device, D->Flb, D->FlbSize, D->Versions);
    if (status == VUD_COMPONENT_NOT_FOUND) {
        VudDebugPrint("Cannot read FLB component version.\n");
    }
    return status;
}

uint32_t UpdateVpd(VUD_DEVICE *Device)
{
    // Room for the largest location a family answers (a kind and an offset).
    uint32_t location[2] = {};
    uint32_t status = _VudGetVpdOffset(Device, nullptr, location);
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudGetVpdOffset", status);
        VudDebugPrint("VPD pointer is incorrect.\n");
        return status;
    }
    FlbVpdData data;
    if ((status = ReadFlb(Device, &data)) != VUD_SUCCESS) {
        return status;
    }
    if (!VudVerifyFlb3VpdDataVersion(data.Versions)) {
        const VUD_FLB3_VERSION &v = data.Versions[VUD_FLB3_INDEX_VPD_DATA];
        VudLogMessage(VUD_LOG_ERROR, "Unknown VPD image version in FLB file [%d.%d.%d.%d].\n", v.Major & 0xFF, v.Minor,
                      v.Build & 0xFF, v.Build >> 8);
        return VUD_FLASH_BAD_IMAGE;
    }
    auto *vpd = static_cast<VPD_IMAGE *>(KEP_ALLOCATE(sizeof(VPD_IMAGE)));
    if (vpd == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    *vpd = VPD_IMAGE{};
    if (uint16_t result = LoadVPD(_VudGetDeviceAdapterHandle(Device), vpd); result != VPD_SUCCESS) {
        VUD_VPD_LOG_ERROR("LoadVPD", result);
        status = VUD_DEVICE_ERROR;
    } else if ((status = VudModifyVpdByTemplates(Device, data.Templates, data.TemplatesSize, data.Versions, vpd)) !=
               VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("VudModifyVpdByTemplates", status);
    } else if (uint16_t saved = SaveVPD(vpd); saved != VPD_SUCCESS) {
        VUD_VPD_LOG_ERROR("SaveVPD", saved);
        status = VUD_DEVICE_ERROR;
    }
    KEP_FREE(vpd);
    return status;
}

}  // namespace

uint32_t VudUpdateVpdFromFlb(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = UpdateVpd(Device);
    Device->Vpd.Action.Action = VUD_ACTION_DONE;
    Device->Vpd.Action.Result = VudStatusToErrorCode(status, VUD_FLASH_BAD_IMAGE);
    return status;
}

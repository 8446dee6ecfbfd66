// The flash region's entries into the FLB combination routines: building an
// adapter's option ROM from an FLB and listing the combinations an FLB
// allows it, both by the adapter's 4-part device ID.
#include "wyxcombo.h"
#include "wyxflash.h"
#include "wyxstatus.h"

KEP_STATUS WyxKepBuildOpromFromFlb(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                                   uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *List, uint32_t Unused,
                                   uint8_t SignatureVariant)
{
    (void)Unused;
    if (FlbSize == 0 || Image == nullptr || Flb == nullptr || ImageSize == nullptr || *ImageSize == 0 ||
        List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_4PART_DEVICE_ID id = {};
    if (WyxGet4PartDeviceId(Handle, &id) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return WyxBuildSignedOpromFromFlb(&id, Flb, FlbSize, Image, ImageSize, List, 0, SignatureVariant);
}

KEP_STATUS WyxBuildOpromFromFlb(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                                uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *List, uint32_t Unused)
{
    return WyxKepBuildOpromFromFlb(Handle, Flb, FlbSize, Image, ImageSize, List, Unused, 0);
}

KEP_STATUS WyxGetAllowedImageTypes(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize,
                                   WYX_IMAGE_TYPE_LIST *Lists, uint16_t *Count)
{
    WYX_4PART_DEVICE_ID id = {};
    KEP_STATUS status = WyxGet4PartDeviceId(Handle, &id);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WyxGetAllowedImageTypesFromFlb(&id, Flb, FlbSize, Lists, Count);
}

// Preservation arrays of a device and an image.
//
// First version: the configuration records and their rule tables are not
// built yet, so the choices answer "not supported" and nothing is handed
// out; releasing arrays already works.
#include "vud_preserve.h"

#include <initializer_list>

#include "kepos.h"
#include "vud_status.h"

uint32_t _VudValidateNvmStructureVersion(KEP_ADAPTER_HANDLE, VUD_IMAGE_HANDLE *Image)
{
    return Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudGetNvmPreserveArray(KEP_ADAPTER_HANDLE, VUD_IMAGE_HANDLE *, VUD_PRESERVE_ARRAY *, uint32_t *,
                                 VUD_PRESERVE_ARRAY *, uint32_t *)
{
    return VUD_NOT_SUPPORTED;
}

uint32_t _VudGetMinNvmPreserveArray(KEP_ADAPTER_HANDLE, VUD_IMAGE_HANDLE *, VUD_PRESERVE_RECORD **, uint32_t *,
                                    VUD_PRESERVE_RECORD **, uint32_t *)
{
    return VUD_NOT_SUPPORTED;
}

void _VudFreeNvmPreserveArrays(VUD_PRESERVE_ARRAY *PreserveArray, VUD_PRESERVE_ARRAY *ExcludeArray)
{
    for (VUD_PRESERVE_ARRAY *array : {PreserveArray, ExcludeArray}) {
        if (array != nullptr && array->Allocated != 0) {
            KEP_FREE(array->Records);
            array->Records = nullptr;
            array->Allocated = 0;
        }
    }
}

uint32_t _VudGetDefaultCrcCalculationArray(KEP_ADAPTER_HANDLE, VUD_IMAGE_HANDLE *, VUD_NVM_LOCATION **, uint32_t *)
{
    return VUD_NOT_SUPPORTED;
}

// The image-type and security-check entry points.
#include "kepflashquery.h"

#include "kepfunctiontable.h"

// The slot takes no handle; the handle only names the adapter whose slot is
// asked, so an unknown handle is refused rather than looked into.
KEP_STATUS KepGetFlashImageType(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *Type)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->GetFlashImageType == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return table->GetFlashImageType(Image, ImageSize, Type);
}

KEP_STATUS KepIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Disabled == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->IsSecurityCheckDisabled == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return table->IsSecurityCheckDisabled(Handle, Disabled);
}

// Image handles: setting a handle up over a buffer and releasing it; the
// EEPROM image builder.
//
// First version: the image proper is the whole buffer (no package or SPI
// header is recognised yet), and the EEPROM image builder answers "not
// supported".
#include "vud_image.h"

#include <cstring>

#include "kepos.h"
#include "vud_status.h"

uint32_t _VudInitializeImageHandle(VUD_DEVICE *, uint32_t Kind, uint8_t *Buffer, uint32_t Size,
                                   VUD_IMAGE_HANDLE *Handle)
{
    if (Handle == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Handle, 0, sizeof(*Handle));
    Handle->Kind = Kind;
    if (Buffer == nullptr) {
        return VUD_SUCCESS;
    }
    Handle->Buffer = Buffer;
    Handle->BufferSize = Size;
    Handle->Data = Buffer;
    Handle->DataSize = Size;
    return VUD_SUCCESS;
}

void _VudFreeImageHandle(VUD_IMAGE_HANDLE *Handle)
{
    if (Handle == nullptr) {
        return;
    }
    KEP_FREE(Handle->Buffer);
    std::memset(Handle, 0, sizeof(*Handle));
}

uint32_t _VudCreateEepromImage(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *Image)
{
    // First version: EEPROM images are not built yet.
    return (Device == nullptr || Image == nullptr) ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

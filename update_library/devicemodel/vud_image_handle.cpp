// The release of an image handle.
#include "vud_image_handle.h"

#include <cstring>

#include "kepos_memory.h"
#include "vud_image_cache.h"

void _VudFreeImageHandle(VUD_IMAGE_HANDLE *Handle)
{
    if (Handle == nullptr) {
        return;
    }
    // A handle over the run's shared copy of a file gives its reference
    // back; any other buffer is the handle's own.
    if (!_VudReleaseImageFileBytes(Handle->Buffer)) {
        KEP_FREE(Handle->Buffer);
    }
    std::memset(Handle, 0, sizeof(*Handle));
}

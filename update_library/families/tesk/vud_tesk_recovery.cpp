// The 10-gigabit family's preservation handlers of a recovery image, which
// its recovery rows name. Each answers "not supported" (100) until the
// family's recovery of manufacturing data is built, so that a step that
// needs one fails cleanly before it writes anything.
#include "vud_device_log.h"
#include "vud_tesk_device.h"
#include "vud_update_steps.h"

// The 10-gigabit preservation handler of the recovery image.
uint32_t VudTeskRecoverySanMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                        VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudTeskRecoveryMacAddress(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                   VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

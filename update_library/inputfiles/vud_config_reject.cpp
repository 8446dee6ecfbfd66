// Shared rejections of image entries in the configuration checks.
#include "vud_config_reject.h"

#include "vud_log.h"
#include "vud_status.h"

uint32_t _VudRejectImageNotAllowed(const char *Kind, const VUD_CONFIG_DEVICE *Entry)
{
    VudLogMessage(VUD_LOG_ERROR, "%s image is not allowed for device '%s'.\n", Kind, Entry->Name);
    return VUD_CONFIG_FILE_ERROR;
}

uint32_t _VudRejectImageFileName(const char *Kind, const char *Path)
{
    VudLogMessage(VUD_LOG_ERROR, "Invalid characters detected in %s image file name [%s].\n", Kind, Path);
    return VUD_CONFIG_FILE_ERROR;
}

uint32_t _VudRejectUnreadableImage(const char *Kind, const char *Path)
{
    VudLogMessage(VUD_LOG_ERROR, "Can't open %s image file [%s].\n", Kind, Path);
    return VUD_CONFIG_FILE_ERROR;
}

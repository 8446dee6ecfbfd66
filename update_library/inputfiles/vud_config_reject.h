// The rejections that the configuration checks share for an image entry:
// each logs its error line and returns 2 (configuration file error). Kind
// names the image in the message ("NVM", "RO", "PHY NVM"...).
#pragma once

#include <cstdint>

#include "vud_config_file.h"

// "<Kind> image is not allowed for device '<entry's device name>'."
[[nodiscard]] uint32_t _VudRejectImageNotAllowed(const char *Kind, const VUD_CONFIG_DEVICE *Entry);
// "Invalid characters detected in <Kind> image file name [<path>]."
[[nodiscard]] uint32_t _VudRejectImageFileName(const char *Kind, const char *Path);
// "Can't open <Kind> image file [<path>]."
[[nodiscard]] uint32_t _VudRejectUnreadableImage(const char *Kind, const char *Path);

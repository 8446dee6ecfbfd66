// The image rules of the 100-gigabit family (vud_family_image_rules.h).
#pragma once

#include "vud_family_image_rules.h"

extern const VUD_FAMILY_IMAGE_RULES VudSivoImageRules;

// The DDP package copy of the 100-gigabit shared code, as the release of
// the hardware record frees it.
#pragma once

#include "sivo_type.h"

void sivo_free_pkg_copy(sivo_hw *hw);

// The kept copy of the last DDP package loaded on a 100-gigabit adapter.
#include "sivo_ddp.h"

#include "sivo_osdep.h"

void sivo_free_pkg_copy(sivo_hw *hw)
{
    if (hw->pkg_image != nullptr) {
        sivo_free(hw, hw->pkg_image);
    }
    hw->pkg_image = nullptr;
    hw->pkg_image_len = 0;
    hw->seg = nullptr;
}

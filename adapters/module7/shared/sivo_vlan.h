// The VLAN mode of a 100-gigabit port: set for a newly loaded package and
// read back after every package download.
#pragma once

#include "sivo_status.h"
#include "sivo_type.h"

// 0 when nothing needs doing or the single-VLAN set-up succeeded, else the
// failing command's status.
[[nodiscard]] sivo_status sivo_set_vlan_mode(sivo_hw *hw);
// Records in double_vlan_mode whether double VLAN mode is on.
void sivo_read_vlan_mode(sivo_hw *hw);
// Whether double VLAN mode is on.
bool sivo_is_double_vlan_mode(sivo_hw *hw);

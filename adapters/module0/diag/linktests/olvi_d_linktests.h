// The 1-gigabit link tests of the diagnostics library: the EEE test of the
// 2.5-gigabit part (the other ports from MAC id 67 on run the library's).
#pragma once

#include "broxapi.h"

// Slot 98 on MAC id 72: low-power idle before, during and after traffic in
// MAC loopback; LinkSettings may be null.
KEP_STATUS _BroxQ71TestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Installs the link tests' slots of an opened node.
void _BroxOlviInstallLinkTests(BROX_ADAPTER_NODE *Node);

// The 1-gigabit link tests of the diagnostics library: the EEE test of the
// 2.5-gigabit part (the other ports from MAC id 67 on run the library's).
#pragma once

#include "broxapi.h"

// Slot 98 on MAC id 72: low-power idle before, during and after traffic in
// MAC loopback; LinkSettings may be null.
KEP_STATUS _BroxQ71TestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Slot 59 on the Strevan PHY (0xC86A0003 on other PHYs): the PHY powered
// down through CTRL bit 24 stops answering, and answers again after a reset.
KEP_STATUS _BroxOlviTestPhyPowerDown(BROX_ADAPTER_NODE *Node);
// Slot 60 on the Strevan PHY: with Prepare set, a link and the PHY's
// energy-detect power-down turned off; with it clear, the power-down turned
// on again must report the partner gone (register 17 bit 4).
KEP_STATUS _BroxOlviTestLinkDisconnect(BROX_ADAPTER_NODE *Node, uint8_t Prepare);

// Installs the link tests' slots of an opened node.
void _BroxOlviInstallLinkTests(BROX_ADAPTER_NODE *Node);

// The SerDes transmit patterns of the boards whose SerDes sits on the
// on-chip sideband bus: the two bank-register routines of the Velquin
// SerDes, the Thornquay platform's pattern generator (target port 2) and
// the clearing of its test bits.
#pragma once

#include "ieee.h"

KEP_STATUS _IeeeThornquayVelquinSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeBrindleCroftVelquin73SetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber,
                                               IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeThornquaySidebandPattern(KEP_ADAPTER_HANDLE Handle, uint32_t TestNumber);
KEP_STATUS _IeeeThornquayDisableTestBits(BROX_ADAPTER_NODE *Node);

// Which link-test routines an opened 1-gigabit node's slots get.
#include "broxfeatures.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_linktests.h"
#include "olvi_i.h"
#include "olvi_phy.h"

void _BroxOlviInstallLinkTests(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    if (macType == KEP_MAC_TYPE_1G_72) {
        Node->Functions.FuncTestEee = _BroxQ71TestEee;
    } else if (macType > KEP_MAC_TYPE_1G_66) {
        // The library's EEE test on the other ports from MAC id 67 on.
        Node->Functions.FuncTestEee = BroxGenericTestEee;
    }
    // The PHY power-down and link-disconnect tests: the Strevan PHY, and the
    // Nistrum PHYs of copper ports opened for transmit and receive.
    const fumo_hw *hw = _BroxOlviHwOf(Node);
    const uint32_t phyType = hw != nullptr ? hw->phy.type : 0;
    const bool copper = (Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0 &&
                        KepGetMediaType(Node->AdapterHandle) == KEP_MEDIA_COPPER;
    if (phyType == OLVI_PHY_TYPE_STREVAN || (copper && (phyType == FUMO_PHY_TYPE_KYT2 || phyType == FUMO_PHY_TYPE_KYT3))) {
        Node->Functions.FuncTestPhyPowerDown = _BroxOlviTestPhyPowerDown;
        Node->Functions.FuncTestLinkDisconnect = _BroxOlviTestLinkDisconnect;
    }
}

// Which link-test routines an opened 1-gigabit node's slots get.
#include "broxfeatures.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_linktests.h"

void _BroxOlviInstallLinkTests(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    if (macType == KEP_MAC_TYPE_1G_72) {
        Node->Functions.FuncTestEee = _BroxQ71TestEee;
    } else if (macType > KEP_MAC_TYPE_1G_66) {
        // The library's EEE test on the other ports from MAC id 67 on.
        Node->Functions.FuncTestEee = BroxGenericTestEee;
    }
}

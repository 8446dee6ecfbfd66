// Which link-test routines an opened 1-gigabit node's slots get.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_linktests.h"

void _BroxOlviInstallLinkTests(BROX_ADAPTER_NODE *Node)
{
    if (KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_1G_72) {
        Node->Functions.FuncTestEee = _BroxQ71TestEee;
    }
}

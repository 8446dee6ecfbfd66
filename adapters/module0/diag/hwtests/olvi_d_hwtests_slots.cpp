// Which hardware-test routines an opened 1-gigabit node's slots get.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_hwtests.h"

void _BroxOlviInstallHardwareTests(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    if (macId == KEP_MAC_TYPE_1G_67 || macId == KEP_MAC_TYPE_1G_69) {
        Node->Functions.FuncTestOverheatingAlarm = _BroxOlviTestOverheatingAlarms;
    }
}

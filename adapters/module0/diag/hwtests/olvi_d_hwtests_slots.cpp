// Which hardware-test routines an opened 1-gigabit node's slots get, and
// the shared code's record they reach the hardware through.
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_hwtests.h"
#include "olvi_i.h"

namespace {
// The flash mode of a Q70 that runs without the EEPROM test.
constexpr uint32_t kFlashModeWithoutEepromTest = 2;
} // namespace

fumo_hw *_BroxOlviHwOf(BROX_ADAPTER_NODE *Node)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Node->AdapterHandle));
    return interface != nullptr ? &interface->Hw : nullptr;
}

void _BroxOlviInstallHardwareTests(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    f.FuncTestEeprom = _BroxOlviTestEeprom;
    if (macId == KEP_MAC_TYPE_1G_71 ||
        (macId == KEP_MAC_TYPE_1G_70 && KepGetFlashMode(Node->AdapterHandle) == kFlashModeWithoutEepromTest)) {
        f.FuncTestEeprom = nullptr;
    }
    f.FuncTestXrq = _BroxOlviTestXrq;
    f.FuncGetXrqStatus = _BroxOlviGetXrqStatus;
    if (macId == KEP_MAC_TYPE_1G_70 || macId == KEP_MAC_TYPE_1G_72) {
        f.FuncTestShadowRam = _BroxQ70TestShadowRam;
        f.FuncTestDmac = _BroxQ70TestDmac;
    }
    if (macId == KEP_MAC_TYPE_1G_67 || macId == KEP_MAC_TYPE_1G_69) {
        f.FuncTestOverheatingAlarm = _BroxOlviTestOverheatingAlarms;
    }
}

// Which traffic-test routines an opened 1-gigabit node's slots get.
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_loopback.h"

// Fills the node's loopback slots by MAC id and media; a slot that does not apply, such as the MAC
// loopback one on MAC id 6, keeps its earlier value.
void _BroxOlviInstallLoopbackTests(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    // Copper media counts only on a node opened for transmit and receive.
    const bool copper =
        (Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0 && KepGetMediaType(handle) == KEP_MEDIA_COPPER;
    f.FuncLoopback = _BroxOlviLoopback;
    f.FuncTestLoopback = _BroxOlviTestLoopback;
    f.FuncTestPhyLoopback = _BroxOlviTestPhyLoopback;
    if (macId != KEP_MAC_TYPE_1G_6) {
        f.FuncTestMacLoopback = _BroxOlviTestMacLoopback;
    }
    // A copper port opened without BROX_INIT_TEST_RESOURCES counts as not copper here and still
    // gets a transceiver routine; on MAC id 8 that slot runs the PHY test.
    if (!copper) {
        f.FuncTestTcvrLoopback = macId == KEP_MAC_TYPE_1G_8 ? _BroxOlviTestPhyLoopback : _BroxOlviTestTcvrLoopback;
    }
    f.FuncPreconfiguredLoopback = _BroxOlviPreconfiguredLoopback;
    f.FuncPreconfiguredExtendedLoopback = _BroxOlviPreconfiguredExtendedLoopback;
    f.FuncTestExternalLoopback =
        macId == KEP_MAC_TYPE_1G_72 ? _BroxQ71TestExternalLoopback : _BroxOlviTestExternalLoopback;
}

// The 40-gigabit family's hook table: the slots of the open road, each
// always installed. The loopback, register, interrupt and feature tests
// and the library's generic engines join their slots with the tests
// themselves; until then those slots stay null and the library's entries
// answer "not implemented".
#include "dorv_d.h"
#include "dorv_d_rdma.h"
#include "broxfeatures.h"

KEP_STATUS _BroxDorvInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.FuncCountTransmittedPacket = _BroxDorvUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxDorvPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxDorvGetDefaultLinkSettings;
    f.FuncInitialize = _BroxDorvInitHook;
    f.FuncGetTransmittedBytes = _BroxDorvGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxDorvGetRxByteCount;
    f.FuncGetSupportedTests = _BroxDorvGetSupportedTests;
    f.FuncGetHwStatistics = _BroxDorvGetHwStatistics;
    // The RDMA tests over the protocol engine.
    f.FuncTestPeBasic = _BroxDorvPreconfiguredPeBasicTest;
    f.FuncTestIwarpLoopback = _BroxDorvPreconfiguredIwarpLoopbackTest;
    // The library's generic feature tests this family runs.
    f.FuncTestFlashSecurity = BroxGenericTestFlashSecurity;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxDorvInitializeFunctionTable(Node); }

// The 10-gigabit family's hook table: the slots of the open road, the same
// for every MAC generation. The family's tests, the PHY-dependent cable and
// loopback slots and the library's generic engines join their slots with
// the tests themselves; until then those slots stay null and the library's
// entries answer "not implemented".
#include "tesk_d.h"

KEP_STATUS _BroxTeskInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.FuncCountTransmittedPacket = _BroxTeskUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxTeskPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxTeskGetDefaultLinkSettings;
    f.FuncGetHwStatisticsSummary = _BroxTeskGetIeeeStatistics;
    f.FuncInitialize = _BroxTeskInitHook;
    f.FuncGetTransmittedBytes = _BroxTeskGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxTeskGetRxByteCount;
    f.FuncGetSupportedTests = _BroxTeskGetSupportedTests;
    f.FuncGetHwStatistics = _BroxTeskGetHwStatistics;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxTeskInitializeFunctionTable(Node); }

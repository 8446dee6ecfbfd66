// The 100-gigabit family's hook table: the slots of the open road. The
// family's tests and the library's generic engines join their slots with
// the tests themselves; until then those slots stay null and the
// library's entries answer "not implemented".
#include "sivo_d.h"

KEP_STATUS _BroxSivoInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.FuncCountTransmittedPacket = _BroxSivoUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxSivoPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxSivoGetDefaultLinkSettings;
    f.FuncInitialize = _BroxSivoInitHook;
    f.FuncGetTransmittedBytes = _BroxSivoGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxSivoGetRxByteCount;
    f.FuncGetSupportedTests = _BroxSivoGetSupportedTests;
    f.FuncGetHwStatistics = _BroxSivoGetHwStatistics;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxSivoInitializeFunctionTable(Node); }

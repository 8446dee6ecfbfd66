// The begin/end protocol of the test entries.
#include "broxentries_frame.h"

#include "devicegen_i.h"

void _BroxPrintTestEnd(const char *Prefix, KEP_STATUS Status)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s returning %08x - %s\n", Prefix, Status,
                  KepGetStatusCodeTextOrEmpty(Status));
}

KEP_STATUS _BroxResetForTest(BROX_ADAPTER_NODE *Node)
{
    return KepResetAdapter(Node->AdapterHandle) == KEP_SUCCESS ? KEP_SUCCESS : BROX_STATUS_ADAPTER_NOT_READY;
}

int32_t *_BroxStartStopFlag(int32_t *StopFlag, int32_t *Local)
{
    int32_t *flag = StopFlag != nullptr ? StopFlag : Local;
    *flag = 0;
    return flag;
}

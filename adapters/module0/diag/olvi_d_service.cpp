// The 1-gigabit FIFO hook over the library's generic FIFO test, and the
// firmware interface test: a host interface command answered by the
// manageability firmware when its interface is enabled.
#include "broxdiag_selftest.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d.h"
#include "olvi_fw.h"

namespace {
constexpr uint32_t kHostInterfaceEnabled = 0x1;
constexpr uint8_t kFirstCommand = 0;
} // namespace

KEP_STATUS _BroxOlviTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return _BroxGenericTestFifo(Node, StopFlag);
}

KEP_STATUS _BroxOlviTestFirmwareInterface(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t control = 0;
    (void)KepReadMacRegister32(Node->AdapterHandle, OLVI_REGISTER_HOST_IF_CONTROL, &control);
    if ((control & kHostInterfaceEnabled) == 0) {
        return KEP_SUCCESS;
    }
    return _KepOlviSendHostInterfaceCommand(Node->AdapterHandle, kFirstCommand);
}

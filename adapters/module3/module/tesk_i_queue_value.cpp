// The per-queue 16-bit value of the current transmit queue: two queues
// share a register, the even queue in its low half, the odd one in its
// high half.
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"

namespace {
constexpr uint32_t kQueueValues = 0x3200;

uint32_t RegisterOf(uint32_t Queue) { return kQueueValues + 4 * (Queue / 2); }
uint32_t ShiftOf(uint32_t Queue) { return (Queue % 2) != 0 ? 16u : 0u; }
} // namespace

KEP_STATUS _KepTeskGetQueueValue16(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t queue = interface->CurrentTxQueue;
    uint32_t word = 0;
    (void)KepReadMacRegister32(Handle, RegisterOf(queue), &word);
    *Value = (word >> ShiftOf(queue)) & 0xFFFFu;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetQueueValue16(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t queue = interface->CurrentTxQueue;
    uint32_t word = 0;
    (void)KepReadMacRegister32(Handle, RegisterOf(queue), &word);
    word |= (Value & 0xFFFFu) << ShiftOf(queue);
    (void)KepWriteMacRegister32(Handle, RegisterOf(queue), word);
    return KEP_SUCCESS;
}

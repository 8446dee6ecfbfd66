// Queue enable and disable of the 40-gigabit diagnostic queues: the
// request bit, then polls of the status bit 5 ms apart; a transmit queue
// is prepared through its pre-disable register first. Also the enable
// state, counts, current indexes and the store-bad-packets switch.
#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_queue_state.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kPollMs = 5;
constexpr uint32_t kPolls = 20;
constexpr uint32_t kPreDisableWaitMs = 20;
constexpr uint32_t kDisableSettleMs = 50;
constexpr uint32_t kGlobalQueueBits = 0x7Fu;
constexpr uint32_t kPreDisableKept = ~0x7FFu; // bits above 10
constexpr uint32_t kStoreBadPacketsCleared = 0x1FFu;

uint32_t EnableRegister(uint32_t Queue, bool Transmit) { return Transmit ? DORV_QTX_ENA(Queue) : DORV_QRX_ENA(Queue); }

bool Status(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    return (KepReadMacRegister32Value(Handle, Offset) & DORV_QUEUE_ENABLE_STATUS) != 0;
}

// Polls the status bit until it reads Wanted: once after 5 ms, then up to
// 20 more times 5 ms apart.
bool PollStatus(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool Wanted)
{
    KepDelayMilliseconds(kPollMs);
    for (uint32_t poll = 0; poll <= kPolls; poll++) {
        if (Status(Handle, Offset) == Wanted) {
            return true;
        }
        if (poll < kPolls) {
            KepDelayMilliseconds(kPollMs);
        }
    }
    return false;
}

void PreDisable(KEP_ADAPTER_HANDLE Handle, uint32_t Global, uint32_t Bit)
{
    const uint32_t offset = DORV_QTX_PRE_DISABLE(Global);
    const uint32_t value = (KepReadMacRegister32Value(Handle, offset) & kPreDisableKept) | (Global % 128 & kGlobalQueueBits) | Bit;
    (void)KepWriteMacRegister32(Handle, offset, value);
}
} // namespace

KEP_STATUS _KepDorvEnableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const bool transmit = Transmit != 0;
    const uint32_t offset = EnableRegister(Queue, transmit);
    if (Status(Handle, offset) && !hw->fpga_platform) {
        return KEP_SUCCESS;
    }
    const uint32_t global = hw->pf_base_queue + Queue;
    if (transmit) {
        PreDisable(Handle, global, DORV_PRE_DISABLE_CLEAR);
    }
    (void)KepWriteMacRegister32(Handle, offset, KepReadMacRegister32Value(Handle, offset) | DORV_QUEUE_ENABLE_REQUEST);
    if (PollStatus(Handle, offset, true)) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                  "Error in the _KepDorvEnableQueue: Could not enable the %s queue no %u, (global queue index %u), "
                  "although tried for %u milliseconds\n",
                  transmit ? "Tx" : "Rx", Queue, global, kPolls * kPollMs);
    return KEP_STATUS_QUEUE_ENABLE_FAILED;
}

KEP_STATUS _KepDorvDisableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const bool transmit = Transmit != 0;
    const uint32_t offset = EnableRegister(Queue, transmit);
    if (!Status(Handle, offset)) {
        return KEP_SUCCESS;
    }
    const uint32_t global = hw->pf_base_queue + Queue;
    if (transmit) {
        PreDisable(Handle, global, DORV_PRE_DISABLE_SET);
        KepDelayMilliseconds(kPreDisableWaitMs);
    }
    (void)KepWriteMacRegister32(Handle, offset, KepReadMacRegister32Value(Handle, offset) & ~DORV_QUEUE_ENABLE_REQUEST);
    const bool done = PollStatus(Handle, offset, false);
    if (!done) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Error in the _KepDorvDisableQueue: Could not disable the %s queue no %u, (global queue index "
                      "%u), although tried for %u milliseconds\n",
                      transmit ? "Tx" : "Rx", Queue, global, kPolls * kPollMs);
    }
    KepDelayMilliseconds(kDisableSettleMs);
    return done ? KEP_SUCCESS : KEP_STATUS_QUEUE_DISABLE_FAILED;
}

bool _KepDorvIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    return Status(Handle, EnableRegister(Queue, Transmit));
}

uint32_t _KepDorvGetTxQueueCount(KEP_ADAPTER_HANDLE Handle) { return _KepDorvHw(Handle)->tx_queue_count; }
uint32_t _KepDorvGetRxQueueCount(KEP_ADAPTER_HANDLE Handle) { return _KepDorvHw(Handle)->rx_queue_count; }
uint32_t _KepDorvGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle) { return _KepDorvHw(Handle)->current_tx_queue; }
uint32_t _KepDorvGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle) { return _KepDorvHw(Handle)->current_rx_queue; }

KEP_STATUS _KepDorvSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    uint32_t value = KepReadMacRegister32Value(Handle, DORV_STORE_BAD_PACKETS);
    value = Enable ? (value & ~kStoreBadPacketsCleared) | DORV_STORE_BAD_PACKETS_ENABLE
                   : value & ~DORV_STORE_BAD_PACKETS_ENABLE;
    return KepWriteMacRegister32(Handle, DORV_STORE_BAD_PACKETS, value);
}

KEP_STATUS _KepDorvSetTransmitUnit(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }
KEP_STATUS _KepDorvSetReceiveUnit(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }

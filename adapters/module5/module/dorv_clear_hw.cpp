// Quiescing the function before release (interrupts, VF interrupts and
// transmit queues off) and the transmit-queue pre-enable and pre-disable.
#include "dorv_common.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kGlpciCnf2 = 0xBE494;
constexpr uint32_t kPflanQalloc = 0x1C0400;
constexpr uint32_t kPfVtPfalloc = 0x1C0500;
constexpr uint32_t kPfintIcr0Ena = 0x38800;
constexpr uint32_t kPfintLnklstn = 0x35000;
constexpr uint32_t kPfintLnklst0 = 0x38500;
constexpr uint32_t kPfintDynCtln = 0x34800;
constexpr uint32_t kVpintLnklst0 = 0x2A800;
constexpr uint32_t kVpintLnklstn = 0x25000;
constexpr uint32_t kGllanTxpreQdis = 0xE6500;
constexpr uint32_t kQintTqctl = 0x3C000;
constexpr uint32_t kQtxEna = 0x100000;
constexpr uint32_t kQintRqctl = 0x3A000;
constexpr uint32_t kQrxEna = 0x120000;
constexpr uint32_t kDynCtlClearPba = 0x18;
constexpr uint32_t kListEnd = 0x7FF;
constexpr uint32_t kValid = 0x80000000;
constexpr uint32_t kQueuesPerPreDisableRegister = 128;
constexpr uint32_t kPreDisableQueueMask = 0x7FF;
constexpr uint32_t kSetQueueDisable = 0x40000000;
constexpr uint32_t kSetQueueEnable = 0x80000000;
constexpr uint32_t kQueueSettleMicroseconds = 400;
constexpr uint32_t kClearSettleMicroseconds = 50;

uint32_t Field(uint32_t value, uint32_t low, uint32_t width) { return (value >> low) & ((1u << width) - 1); }

// Points the pre-disable register of absolute queue k at it with one command bit.
void PreConfigureQueue(struct dorv_hw *hw, uint32_t queue, uint32_t command)
{
    uint32_t reg = kGllanTxpreQdis + 4 * (queue / kQueuesPerPreDisableRegister);
    uint32_t value = dorv_rd32(hw, reg);
    value &= ~kPreDisableQueueMask;
    value |= (queue % kQueuesPerPreDisableRegister) | command;
    dorv_wr32(hw, reg, value);
}
} // namespace

void dorv_clear_hw(struct dorv_hw *hw)
{
    uint32_t cnf2 = dorv_rd32(hw, kGlpciCnf2);
    int32_t interrupts = static_cast<int32_t>(Field(cnf2, 2, 11));
    int32_t vfInterrupts = static_cast<int32_t>(Field(cnf2, 13, 11));
    uint32_t qalloc = dorv_rd32(hw, kPflanQalloc);
    uint32_t firstQueue = Field(qalloc, 0, 11);
    uint32_t queues = (qalloc & kValid) != 0 ? Field(qalloc, 16, 11) - firstQueue + 1 : 0;
    uint32_t vfAlloc = dorv_rd32(hw, kPfVtPfalloc);
    uint32_t vfs = (vfAlloc & kValid) != 0 ? Field(vfAlloc, 8, 8) - Field(vfAlloc, 0, 8) + 1 : 0;

    dorv_wr32(hw, kPfintIcr0Ena, 0);
    for (int32_t i = 0; i < interrupts - 2; i++) {
        dorv_wr32(hw, kPfintDynCtln + 4 * static_cast<uint32_t>(i), kDynCtlClearPba);
    }
    dorv_wr32(hw, kPfintLnklst0, kListEnd);
    for (int32_t i = 0; i < interrupts - 2; i++) {
        dorv_wr32(hw, kPfintLnklstn + 4 * static_cast<uint32_t>(i), kListEnd);
    }
    for (uint32_t i = 0; i < vfs; i++) {
        dorv_wr32(hw, kVpintLnklst0 + 4 * i, kListEnd);
    }
    for (int32_t i = 0; i < vfInterrupts - 2; i++) {
        dorv_wr32(hw, kVpintLnklstn + 4 * static_cast<uint32_t>(i), kListEnd);
    }
    for (uint32_t k = firstQueue; k < firstQueue + queues; k++) {
        PreConfigureQueue(hw, k, kSetQueueDisable);
    }
    dorv_usec_delay(kQueueSettleMicroseconds);
    for (uint32_t j = 0; j < queues; j++) {
        dorv_wr32(hw, kQintTqctl + 4 * j, 0);
        dorv_wr32(hw, kQtxEna + 4 * j, 0);
        dorv_wr32(hw, kQintRqctl + 4 * j, 0);
        dorv_wr32(hw, kQrxEna + 4 * j, 0);
    }
    dorv_usec_delay(kClearSettleMicroseconds);
}

void dorv_pre_tx_queue_cfg(struct dorv_hw *hw, uint32_t queue, bool enable)
{
    PreConfigureQueue(hw, hw->func_caps.base_queue + queue, enable ? kSetQueueEnable : kSetQueueDisable);
}

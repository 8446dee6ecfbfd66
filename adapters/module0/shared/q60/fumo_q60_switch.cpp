// Switch controls of the server family's physical function (anti-spoofing,
// loopback, replication) and the Q64 receive packet buffer size codes.
#include "fumo_q60.h"

#include "fumo_api.h"
#include "fumo_q60_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_q60_regs;

namespace {

// Anti-spoofing covers bits pf and pf + 7 of the 16-bit field.
constexpr int kLastAntiSpoofPf = 8;
constexpr uint32_t kVlanAntiSpoofOffset = 7;

constexpr uint16_t kRxPacketBufferKb[] = {36, 72, 144, 1, 2, 4, 8, 16, 35, 70, 140};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The switch control register of the MAC type; 0 when it has none.
uint32_t SwitchControlOf(const fumo_hw *hw)
{
    switch (hw->mac.type) {
    case fumo_Q61:
        return kDtxswcQ61;
    case fumo_Q73:
    case fumo_Q74:
        return kTxswcQ73;
    default:
        return 0;
    }
}

} // namespace

void fumo_set_pf_anti_spoofing(fumo_hw *hw, bool enable, int pf)
{
    Trace(__func__);
    const uint32_t reg = SwitchControlOf(hw);
    if (reg == 0) {
        return;
    }
    if (pf < 0 || pf > kLastAntiSpoofPf) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid PF number %d\n", __func__, pf);
        return;
    }
    uint32_t value = fumo_read_reg(hw, reg);
    if (enable) {
        value |= kSwitchAntiSpoofMask;
        value ^= (1u << pf) | (1u << (pf + kVlanAntiSpoofOffset));
    } else {
        value &= ~kSwitchAntiSpoofMask;
    }
    fumo_write_reg(hw, reg, value);
}

void fumo_set_pf_loopback(fumo_hw *hw, bool enable)
{
    Trace(__func__);
    const uint32_t reg = SwitchControlOf(hw);
    if (reg == 0) {
        return;
    }
    uint32_t value = fumo_read_reg(hw, reg);
    value = enable ? (value | kSwitchLoopback) : (value & ~kSwitchLoopback);
    fumo_write_reg(hw, reg, value);
}

void fumo_set_pf_replication(fumo_hw *hw, bool enable)
{
    Trace(__func__);
    uint32_t value = fumo_read_reg(hw, kVtCtl);
    value = enable ? (value | kVtCtlReplication) : (value & ~kVtCtlReplication);
    fumo_write_reg(hw, kVtCtl, value);
}

uint16_t fumo_rx_packet_buffer_kb_q64(uint32_t code)
{
    if (code >= sizeof(kRxPacketBufferKb) / sizeof(kRxPacketBufferKb[0])) {
        return 0;
    }
    return kRxPacketBufferKb[code];
}

// The control-queue types: their printed names, the sivo_hw record each
// uses and the register block of its two rings.
#include "sivo_controlq.h"

namespace {
// Send head, tail, len, bal, bah, then receive head, tail, len, bal, bah.
struct RingRegisters {
    // The tables below are filled by position, so reordering these members would silently give
    // every queue wrong addresses.
    uint32_t SendHead, SendTail, SendLen, SendBal, SendBah;
    uint32_t ReceiveHead, ReceiveTail, ReceiveLen, ReceiveBal, ReceiveBah;
};

const RingRegisters kAdminQueue = {0x80300, 0x80400, 0x80200, 0x80000, 0x80100,
                                   0x80380, 0x80480, 0x80280, 0x80080, 0x80180};
// Each register sits 0x40 above its counterpart in kAdminQueue, for example send head 0x80340
// against 0x80300, so the two blocks do not overlap.
const RingRegisters kAdminQueueToolsMode = {0x80340, 0x80440, 0x80240, 0x80040, 0x80140,
                                            0x803C0, 0x804C0, 0x802C0, 0x800C0, 0x801C0};
// Here and in the sideband block each receive register lies 0x280 above the matching send
// register, which gives a quick check when editing an address.
const RingRegisters kMailboxQueue = {0x22E280, 0x22E300, 0x22E200, 0x22E100, 0x22E180,
                                     0x22E500, 0x22E580, 0x22E480, 0x22E380, 0x22E400};
const RingRegisters kSidebandQueue = {0x22FD80, 0x22FE00, 0x22FD00, 0x22FC00, 0x22FC80,
                                      0x230000, 0x230080, 0x22FF80, 0x22FE80, 0x22FF00};
// These addresses are 4 above the tools-mode admin block and those of kHlpFwQueue 8 above it, so
// one wrong digit lands on another queue's register.
const RingRegisters kDscFwQueue = {0x80344, 0x80444, 0x80244, 0x80044, 0x80144,
                                   0x803C4, 0x804C4, 0x802C4, 0x800C4, 0x801C4};
const RingRegisters kHlpFwQueue = {0x80348, 0x80448, 0x80248, 0x80048, 0x80148,
                                   0x803C8, 0x804C8, 0x802C8, 0x800C8, 0x801C8};
// In this block and the next the registers are consecutive 32-bit words in the order bal, bah,
// len, head, tail, which differs from the member order.
const RingRegisters kHlpSbQueue = {0x2300CC, 0x2300D0, 0x2300C8, 0x2300C0, 0x2300C4,
                                   0x2300E0, 0x2300E4, 0x2300DC, 0x2300D4, 0x2300D8};
const RingRegisters kIpsecSbQueue = {0x22E644, 0x22E648, 0x22E640, 0x22E638, 0x22E63C,
                                     0x22E658, 0x22E65C, 0x22E654, 0x22E64C, 0x22E650};

// Touches only addresses and masks; count, indexes and memory stay as they are. It must run before
// ring set-up, because sivo_cfg_cq_regs takes the enable bit from len_ena_mask and a zero mask
// would leave the ring disabled.
void SetRing(sivo_ctrlq_ring *ring, uint32_t head, uint32_t tail, uint32_t len, uint32_t bal, uint32_t bah)
{
    ring->head = head;
    ring->tail = tail;
    ring->len = len;
    ring->bal = bal;
    ring->bah = bah;
    ring->len_mask = SIVO_CQ_LEN_MASK;
    ring->len_ena_mask = SIVO_CQ_LEN_ENA_MASK;
    ring->len_crit_mask = SIVO_CQ_LEN_CRIT_MASK;
    ring->head_mask = SIVO_CQ_HEAD_MASK;
}

void SetRegisters(sivo_ctrlq *cq, const RingRegisters &r)
{
    SetRing(&cq->sq, r.SendHead, r.SendTail, r.SendLen, r.SendBal, r.SendBah);
    SetRing(&cq->rq, r.ReceiveHead, r.ReceiveTail, r.ReceiveLen, r.ReceiveBal, r.ReceiveBah);
}

// The admin queue's block depends on whether the tool's own queue serves it.
void sivo_adminq_init_regs(sivo_hw *hw)
{
    // The mode is read at this moment, so tools_q_mode must be set before sivo_init_ctrlq; a later
    // change does not move the addresses until the registers are filled in again.
    SetRegisters(&hw->adminq, hw->tools_q_mode != 0 ? kAdminQueueToolsMode : kAdminQueue);
}

void sivo_sb_init_regs(sivo_hw *hw) { SetRegisters(&hw->sbq, kSidebandQueue); }

void sivo_ctl_q_init_regs(sivo_hw *hw, uint32_t q_type)
{
    switch (q_type) {
    case SIVO_CTL_Q_MAILBOX:
        SetRegisters(&hw->mbxq, kMailboxQueue);
        break;
    case SIVO_CTL_Q_JOD_FW:
        // Shares the adminq record with the admin type but takes the plain block whatever
        // tools_q_mode says.
        SetRegisters(&hw->adminq, kAdminQueue);
        break;
    case SIVO_CTL_Q_JOD_SB:
        SetRegisters(&hw->sbq, kSidebandQueue);
        break;
    case SIVO_CTL_Q_DSC_FW:
        SetRegisters(&hw->dsc_fw_q, kDscFwQueue);
        break;
    case SIVO_CTL_Q_HLP_FW:
        SetRegisters(&hw->hlp_fw_q, kHlpFwQueue);
        break;
    case SIVO_CTL_Q_HLP_SB:
        SetRegisters(&hw->hlp_sb_q, kHlpSbQueue);
        break;
    case SIVO_CTL_Q_IPSEC_SB:
        SetRegisters(&hw->ipsec_sb_q, kIpsecSbQueue);
        break;
    default:
        break;
    }
}
} // namespace

// Two pairs of types share a record, and with it rings and locks. While one type of a pair is up,
// sivo_init_ctrlq for the other ends in SIVO_ERR_NOT_READY.
sivo_ctrlq *sivo_get_ctrlq(sivo_hw *hw, uint32_t q_type)
{
    switch (q_type) {
    case SIVO_CTL_Q_ADMIN:
    case SIVO_CTL_Q_JOD_FW:
        return &hw->adminq;
    case SIVO_CTL_Q_MAILBOX:
        return &hw->mbxq;
    case SIVO_CTL_Q_SB:
    case SIVO_CTL_Q_JOD_SB:
        return &hw->sbq;
    case SIVO_CTL_Q_DSC_FW:
        return &hw->dsc_fw_q;
    case SIVO_CTL_Q_HLP_FW:
        return &hw->hlp_fw_q;
    case SIVO_CTL_Q_HLP_SB:
        return &hw->hlp_sb_q;
    case SIVO_CTL_Q_IPSEC_SB:
        return &hw->ipsec_sb_q;
    default:
        return nullptr;
    }
}

const char *sivo_ctrlq_name(uint32_t q_type)
{
    // Indexed directly by the type number, so the order must follow the type values. Type 0 gives
    // "Unknown CQ", and 10 or more falls through to "Unrecognized CQ".
    static const char *const kNames[] = {"Unknown CQ", "AQ",       "MBXQ",     "SBQ",     "JOD_FW_Q",
                                         "JOD_SB_Q",   "DSC_FW_Q", "HLP_FW_Q", "HLP_SB_Q", "IPSEC_SB_Q"};
    return q_type < sizeof(kNames) / sizeof(kNames[0]) ? kNames[q_type] : "Unrecognized CQ";
}

// Fills the record's register addresses and masks for the type; false for
// a type outside 1-9.
bool sivo_init_ctrlq_regs(sivo_hw *hw, uint32_t q_type)
{
    // Accepts the same nine types as sivo_get_ctrlq; keep the two in step, since sivo_init_ctrlq
    // uses the record without a null check once this returns true.
    switch (q_type) {
    case SIVO_CTL_Q_ADMIN:
        sivo_adminq_init_regs(hw);
        return true;
    case SIVO_CTL_Q_SB:
        sivo_sb_init_regs(hw);
        return true;
    case SIVO_CTL_Q_MAILBOX:
    case SIVO_CTL_Q_JOD_FW:
    case SIVO_CTL_Q_JOD_SB:
    case SIVO_CTL_Q_DSC_FW:
    case SIVO_CTL_Q_HLP_FW:
    case SIVO_CTL_Q_HLP_SB:
    case SIVO_CTL_Q_IPSEC_SB:
        sivo_ctl_q_init_regs(hw, q_type);
        return true;
    default:
        return false;
    }
}

// The control-queue ring engine: ring set-up and shutdown, queue types up
// and down, sending one command and waiting for its completion, taking one
// event, reclaiming send descriptors and the descriptor dump. Rings and
// buffers are DMA memory, read and written only through sivo_memcpy and
// sivo_memset; registers only through the access layer.
#include "sivo_controlq.h"

#include "kepos_time.h"
#include "sivo_osdep.h"
#include "sivo_common.h"

namespace {
constexpr uint32_t kDescriptorSize = KEP_ADMINQ_DESCRIPTOR_SIZE;
// Waits of the send on the two default device IDs and elsewhere.
constexpr uint32_t kDefaultDevIdDoorbellWaitMs = 10;
constexpr uint32_t kDefaultDevIdPollWaitMs = 100;
// Gap between two completion polls of a send. The time-out in sq_cmd_timeout counts polls, so a
// change here also changes how long a time-out lasts.
constexpr uint32_t kPollWaitUs = 10;
constexpr uint32_t kDoorbellSettleUs = 5;
constexpr uint32_t kCriticalRetryWaitMs = 100;
// The first try is counted too, so firmware that keeps reporting a critical error gets ten
// retries, about one second of waiting at 100 ms each.
constexpr uint32_t kInitAttempts = 11;
constexpr uint32_t kDisableWaitMs = 2;
// Platform types with longer command time-outs.
constexpr uint32_t kPlatformLongTimeout = 4;
constexpr uint32_t kPlatformLongestTimeout = 6;

// Slots lie back to back from the ring's base, so with 32-byte descriptors slot 3 starts at byte
// 96. The index is not checked here; callers keep it below the ring's entry count.
uint8_t *RingSlot(const sivo_ctrlq_ring *ring, uint32_t index)
{
    return static_cast<uint8_t *>(ring->desc_buf.va) + static_cast<size_t>(index) * kDescriptorSize;
}

void ReadSlot(const sivo_ctrlq_ring *ring, uint32_t index, KEP_ADMINQ_DESCRIPTOR *desc)
{
    sivo_memcpy(desc, RingSlot(ring, index), kDescriptorSize, SIVO_DMA_TO_NONDMA);
}

void WriteSlot(const sivo_ctrlq_ring *ring, uint32_t index, const KEP_ADMINQ_DESCRIPTOR *desc)
{
    sivo_memcpy(RingSlot(ring, index), desc, kDescriptorSize, SIVO_NONDMA_TO_DMA);
}

// The receive descriptor of a slot as it is handed to the firmware.
void PostReceiveSlot(sivo_ctrlq *cq, uint32_t index)
{
    // The slot is rebuilt from zero and written whole, because after an event it still holds what
    // the firmware wrote. InitRing uses this for a fresh ring and sivo_receive_rq_event for a slot
    // it has just consumed.
    KEP_ADMINQ_DESCRIPTOR desc = {};
    uint16_t flags = SIVO_AQ_FLAG_BUF;
    // A buffer of exactly SIVO_AQ_LARGE_BUF bytes does not get the large-buffer flag; the send
    // path draws the line at the same place.
    if (cq->rq_buf_size > SIVO_AQ_LARGE_BUF) {
        flags |= SIVO_AQ_FLAG_LB;
    }
    KepAdminQSetFlags(&desc, flags);
    KepAdminQSetDataLength(&desc, cq->rq_buf_size);
    KepAdminQSetBufferAddress(&desc, cq->rq.r_bufs[index].pa);
    WriteSlot(&cq->rq, index, &desc);
}

// Copes with a half-built ring: a missing buffer array and records with a null va are skipped. The
// entry count must be the one the array was allocated with, which is why ShutdownRing saves
// ring->count before clearing it.
void FreeRing(sivo_hw *hw, sivo_ctrlq_ring *ring, uint16_t entries)
{
    if (ring->r_bufs != nullptr) {
        for (uint32_t i = 0; i < entries; i++) {
            if (ring->r_bufs[i].va != nullptr) {
                sivo_free_dma_mem(hw, &ring->r_bufs[i]);
            }
        }
        // The array goes after the buffers because it holds the records needed to free them.
        sivo_free(hw, ring->r_bufs);
        ring->r_bufs = nullptr;
    }
    if (ring->desc_buf.va != nullptr) {
        sivo_free_dma_mem(hw, &ring->desc_buf);
    }
}

// Allocates the descriptor ring and one buffer per entry; frees what it got
// and answers -11 when an allocation fails.
sivo_status AllocRing(sivo_hw *hw, sivo_ctrlq_ring *ring, uint16_t entries, uint16_t buf_size)
{
    if (sivo_alloc_dma_mem(hw, &ring->desc_buf, static_cast<uint64_t>(entries) * kDescriptorSize) == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    // Zeroed records let FreeRing tell allocated buffers from those not reached. If the third of
    // 64 allocations fails, records 4 to 64 still have a null va and are passed over.
    ring->r_bufs = static_cast<sivo_dma_mem *>(sivo_calloc(hw, entries, sizeof(sivo_dma_mem)));
    if (ring->r_bufs == nullptr) {
        FreeRing(hw, ring, entries);
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < entries; i++) {
        if (sivo_alloc_dma_mem(hw, &ring->r_bufs[i], buf_size) == nullptr) {
            FreeRing(hw, ring, entries);
            return SIVO_ERR_NO_MEMORY;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_cfg_cq_regs(sivo_hw *hw, sivo_ctrlq_ring *ring, uint16_t entries)
{
    // Head and tail restart at 0 to agree with next_to_use and next_to_clean, which InitRing has
    // just zeroed.
    sivo_wr32(hw, ring->head, 0);
    sivo_wr32(hw, ring->tail, 0);
    // Entry count and enable bit share one register: 64 entries are written as 0x80000040, the
    // value sivo_check_sq_alive later looks for.
    sivo_wr32(hw, ring->len, entries | ring->len_ena_mask);
    // The 64-bit DMA address is split over two registers: 0x123456000 gives 0x23456000 here and
    // 0x1 in the high half.
    sivo_wr32(hw, ring->bal, static_cast<uint32_t>(ring->desc_buf.pa));
    sivo_wr32(hw, ring->bah, static_cast<uint32_t>(ring->desc_buf.pa >> 32));
    // Reading the low half back shows whether the device took the writes. On a mismatch InitRing
    // frees the ring again.
    if (sivo_rd32(hw, ring->bal) != static_cast<uint32_t>(ring->desc_buf.pa)) {
        return SIVO_ERR_AQ_ERROR;
    }
    return SIVO_SUCCESS;
}

// Sets one ring up: its descriptors and buffers (the receive slots posted
// to the firmware), then its registers; a failure frees what it allocated
// and leaves the ring down.
sivo_status InitRing(sivo_hw *hw, sivo_ctrlq *cq, bool receive)
{
    sivo_ctrlq_ring *ring = receive ? &cq->rq : &cq->sq;
    const uint16_t entries = receive ? cq->num_rq_entries : cq->num_sq_entries;
    const uint16_t buf_size = receive ? cq->rq_buf_size : cq->sq_buf_size;
    // A nonzero count marks a ring that is up. Refusing here keeps its live DMA memory from being
    // overwritten by new allocations and lost.
    if (ring->count != 0) {
        return SIVO_ERR_NOT_READY;
    }
    if (entries == 0 || buf_size == 0) {
        return SIVO_ERR_CFG;
    }
    ring->next_to_use = 0;
    ring->next_to_clean = 0;
    sivo_status status = AllocRing(hw, ring, entries, buf_size);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // The slots must be filled before the registers are written, since sivo_cfg_rq_regs moves the
    // tail and the firmware may use the buffers from then on.
    if (receive) {
        for (uint32_t i = 0; i < entries; i++) {
            PostReceiveSlot(cq, i);
        }
    }
    status = receive ? sivo_cfg_rq_regs(hw, cq) : sivo_cfg_sq_regs(hw, cq);
    if (status != SIVO_SUCCESS) {
        FreeRing(hw, ring, entries);
        return status;
    }
    // Set last, because send, receive and shutdown all test count to see whether the ring is up;
    // after a failure above it is still 0.
    ring->count = entries;
    return SIVO_SUCCESS;
}

sivo_status sivo_init_sq(sivo_hw *hw, sivo_ctrlq *cq)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "%s\n", "sivo_init_sq");
    return InitRing(hw, cq, false);
}

sivo_status sivo_init_rq(sivo_hw *hw, sivo_ctrlq *cq)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "%s\n", "sivo_init_rq");
    return InitRing(hw, cq, true);
}

// Holding the ring's lock makes the shutdown wait for a send or receive in progress before the
// memory goes. A second call finds count at 0, answers SIVO_ERR_NOT_READY and frees nothing.
sivo_status ShutdownRing(sivo_hw *hw, sivo_ctrlq_ring *ring, sivo_lock *lock)
{
    sivo_acquire_lock(lock);
    if (ring->count == 0) {
        sivo_release_lock(lock);
        return SIVO_ERR_NOT_READY;
    }
    // Outside tools queue mode the registers are cleared ahead of FreeRing, so the device is
    // detached from the ring before its memory is given back.
    if (hw->tools_q_mode == 0) {
        sivo_wr32(hw, ring->head, 0);
        sivo_wr32(hw, ring->tail, 0);
        sivo_wr32(hw, ring->len, 0);
        sivo_wr32(hw, ring->bal, 0);
        sivo_wr32(hw, ring->bah, 0);
    }
    uint16_t entries = ring->count;
    ring->count = 0;
    FreeRing(hw, ring, entries);
    sivo_release_lock(lock);
    return SIVO_SUCCESS;
}

sivo_status sivo_shutdown_sq(sivo_hw *hw, sivo_ctrlq *cq) { return ShutdownRing(hw, &cq->sq, &cq->sq_lock); }

sivo_status sivo_shutdown_rq(sivo_hw *hw, sivo_ctrlq *cq) { return ShutdownRing(hw, &cq->rq, &cq->rq_lock); }

// The result is a number of polls, not a time. At 10 microseconds between polls the three values
// come to about 1, 10 and 60 seconds, register reads not counted.
uint32_t CommandTimeout(const sivo_hw *hw)
{
    if (hw->platform_type == kPlatformLongTimeout) {
        return SIVO_CQ_TIMEOUT_POLLS_PLATFORM4;
    }
    if (hw->platform_type == kPlatformLongestTimeout) {
        return SIVO_CQ_TIMEOUT_POLLS_PLATFORM6;
    }
    return SIVO_CQ_TIMEOUT_POLLS;
}

// Types whose firmware takes a queue-shutdown command.
bool HasShutdownCommand(uint32_t q_type)
{
    return q_type == SIVO_CTL_Q_ADMIN || q_type == SIVO_CTL_Q_JOD_FW || q_type == SIVO_CTL_Q_DSC_FW ||
           q_type == SIVO_CTL_Q_HLP_FW;
}

// Reads the slot again from the ring for a caller that asked for it. The send calls this under
// sq_lock, after a completion and after a time-out alike, so no other send can reuse the slot
// first.
void WriteBack(const sivo_ctrlq *cq, uint32_t index, sivo_cmd_details *cd)
{
    if (cd != nullptr && cd->writeback_desc != nullptr) {
        ReadSlot(&cq->sq, index, cd->writeback_desc);
    }
}
} // namespace

// Wipes the whole descriptor, so callers must set their parameters and extra flags after this
// call, not before.
void sivo_fill_default_cmd_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode)
{
    *desc = KEP_ADMINQ_DESCRIPTOR{};
    KepAdminQSetOpcode(desc, opcode);
    KepAdminQSetFlags(desc, SIVO_AQ_FLAG_SI);
}

sivo_status sivo_cfg_sq_regs(sivo_hw *hw, sivo_ctrlq *cq) { return sivo_cfg_cq_regs(hw, &cq->sq, cq->num_sq_entries); }

sivo_status sivo_cfg_rq_regs(sivo_hw *hw, sivo_ctrlq *cq)
{
    sivo_status status = sivo_cfg_cq_regs(hw, &cq->rq, cq->num_rq_entries);
    // The tail moves only once the base address has read back correctly, and it goes to the last
    // slot: 63 for a ring of 64.
    if (status == SIVO_SUCCESS) {
        // Hands every receive buffer to the firmware.
        sivo_wr32(hw, cq->rq.tail, static_cast<uint32_t>(cq->num_rq_entries - 1));
    }
    return status;
}

// The caller must have put entry counts and buffer sizes in the record and initialised its locks,
// since the failure path below goes through ShutdownRing, which takes one.
sivo_status sivo_init_ctrlq(sivo_hw *hw, uint32_t q_type)
{
    // This must come first: ring set-up writes through the addresses and masks it fills in. It
    // also rejects unknown types, so sivo_get_ctrlq cannot return null on the next line.
    if (!sivo_init_ctrlq_regs(hw, q_type)) {
        return SIVO_ERR_PARAM;
    }
    sivo_ctrlq *cq = sivo_get_ctrlq(hw, q_type);
    cq->qtype = q_type;
    if (cq->num_rq_entries == 0 || cq->num_sq_entries == 0 || cq->rq_buf_size == 0 || cq->sq_buf_size == 0) {
        return SIVO_ERR_CFG;
    }
    cq->sq_cmd_timeout = CommandTimeout(hw);
    sivo_status status = sivo_init_sq(hw, cq);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_init_rq(hw, cq);
    // A failed receive ring takes the send ring down with it, and the caller gets the receive
    // ring's status, not that of the clean-up.
    if (status != SIVO_SUCCESS) {
        (void)sivo_shutdown_sq(hw, cq);
    }
    return status;
}

void sivo_shutdown_ctrlq(sivo_hw *hw, uint32_t q_type, bool)
{
    sivo_ctrlq *cq = sivo_get_ctrlq(hw, q_type);
    if (cq == nullptr) {
        return;
    }
    // The command travels over the send ring itself, so it has to go out before the rings come
    // down, and only while the hardware still shows that ring enabled. Its result is dropped
    // because the shutdown continues either way.
    if (HasShutdownCommand(q_type) && sivo_check_sq_alive(hw, cq)) {
        // The command always carries the unloading value.
        (void)sivo_aq_queue_shutdown(hw, cq, true);
    }
    // With keep_ctrlq set, the rings, their registers and their memory stay in place after the
    // command above.
    if (hw->keep_ctrlq == 0) {
        (void)sivo_shutdown_sq(hw, cq);
        (void)sivo_shutdown_rq(hw, cq);
    }
}

sivo_status sivo_init_all_ctrlq(sivo_hw *hw)
{
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t attempt = 1; attempt <= kInitAttempts; attempt++) {
        status = sivo_init_ctrlq(hw, SIVO_CTL_Q_ADMIN);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        // The admin queue answers when the firmware gives its version.
        status = sivo_aq_get_fw_ver(hw, nullptr);
        if (status == SIVO_SUCCESS) {
            return sivo_is_sideband_supported(hw) ? sivo_init_ctrlq(hw, SIVO_CTL_Q_SB) : SIVO_SUCCESS;
        }
        (void)sivo_shutdown_rq(hw, &hw->adminq);
        (void)sivo_shutdown_sq(hw, &hw->adminq);
        // Only a critical firmware error is worth another try; a time-out or other failure goes
        // straight back to the caller. Both rings were taken down just above, otherwise InitRing
        // would refuse the next attempt because of a nonzero count.
        if (status != SIVO_ERR_AQ_FW_CRITICAL || attempt == kInitAttempts) {
            return status;
        }
        sivo_debug_print(hw, SIVO_DBG_ALL, "Retry Admin Queue init due to FW critical error\n");
        sivo_shutdown_ctrlq(hw, SIVO_CTL_Q_ADMIN, true);
        KepDelayMilliseconds(kCriticalRetryWaitMs);
    }
    return status;
}

void sivo_shutdown_all_ctrlq(sivo_hw *hw, bool unloading)
{
    if (hw->recovery_mode != 0) {
        return;
    }
    sivo_shutdown_ctrlq(hw, SIVO_CTL_Q_ADMIN, unloading);
    if (sivo_is_sideband_supported(hw)) {
        sivo_shutdown_ctrlq(hw, SIVO_CTL_Q_SB, unloading);
    }
}

sivo_status sivo_create_all_ctrlq(sivo_hw *hw)
{
    // The locks must exist before any queue is brought up, because the version query in
    // sivo_init_all_ctrlq already sends a command and its failure path shuts rings down.
    sivo_init_lock(&hw->adminq.sq_lock);
    sivo_init_lock(&hw->adminq.rq_lock);
    if (sivo_is_sideband_supported(hw)) {
        sivo_init_lock(&hw->sbq.sq_lock);
        sivo_init_lock(&hw->sbq.rq_lock);
    }
    // sivo_init_all_ctrlq does not start the mailbox queue, but a later sivo_init_ctrlq for it
    // relies on these locks.
    sivo_init_lock(&hw->mbxq.sq_lock);
    sivo_init_lock(&hw->mbxq.rq_lock);
    return sivo_init_all_ctrlq(hw);
}

void sivo_destroy_all_ctrlq(sivo_hw *hw)
{
    // Has to precede the destroy calls, since ShutdownRing and the shutdown command take these
    // locks.
    sivo_shutdown_all_ctrlq(hw, true);
    sivo_destroy_lock(&hw->adminq.sq_lock);
    sivo_destroy_lock(&hw->adminq.rq_lock);
    if (sivo_is_sideband_supported(hw)) {
        sivo_destroy_lock(&hw->sbq.sq_lock);
        sivo_destroy_lock(&hw->sbq.rq_lock);
    }
    sivo_destroy_lock(&hw->mbxq.sq_lock);
    sivo_destroy_lock(&hw->mbxq.rq_lock);
}

bool sivo_check_sq_alive(sivo_hw *hw, sivo_ctrlq *cq)
{
    // A zero address or mask means sivo_init_ctrlq_regs has not filled this record, so there is no
    // register to read.
    if (cq->sq.len == 0 || cq->sq.len_mask == 0 || cq->sq.len_ena_mask == 0) {
        return false;
    }
    uint32_t value = sivo_rd32(hw, cq->sq.len);
    // With 64 entries the masked value must be exactly 0x80000040. The critical-error bit
    // 0x40000000 lies outside both masks and does not affect the answer.
    return (value & (cq->sq.len_mask | cq->sq.len_ena_mask)) == (cq->num_sq_entries | cq->sq.len_ena_mask);
}

// Clears the enable bits together with the lengths, then gives the device time to stop. Ring
// memory and counts are untouched, so the software side still regards the rings as up until they
// are shut down.
void sivo_disable_ctrlq_regs(sivo_hw *hw, sivo_ctrlq *cq)
{
    sivo_wr32(hw, cq->sq.len, 0);
    sivo_wr32(hw, cq->rq.len, 0);
    KepDelayMilliseconds(kDisableWaitMs);
}

// Takes no lock itself; sivo_sq_send_cmd calls it with sq_lock held, which protects next_to_clean
// and next_to_use.
uint16_t sivo_clean_sq(sivo_hw *hw, sivo_ctrlq *cq)
{
    sivo_ctrlq_ring *sq = &cq->sq;
    uint32_t head = sivo_rd32(hw, sq->head);
    // The loop below wraps at count, so it would never meet a head of 70 on a ring of 64 and would
    // not end. A ring that is down has count 0 and also leaves here.
    if (head >= sq->count) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Read head value (%d) exceeds allowed range.\n", static_cast<int>(head));
        return 0;
    }
    uint32_t ntc = sq->next_to_clean;
    // Slots from next_to_clean up to, but not including, head have been consumed. With 64 entries,
    // next_to_clean 62 and head 1, slots 62, 63 and 0 are zeroed.
    while (ntc != head) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "ntc %d head %d.\n", static_cast<int>(ntc), static_cast<int>(head));
        sivo_memset(RingSlot(sq, ntc), 0, kDescriptorSize, SIVO_DMA_MEM);
        ntc++;
        if (ntc == sq->count) {
            ntc = 0;
        }
    }
    sq->next_to_clean = static_cast<uint16_t>(ntc);
    uint32_t ntu = sq->next_to_use;
    // One slot is always held back, so head equal to next_to_use can only mean a drained ring, not
    // a full one. With 64 entries, both indexes at 0 give 63 free; next_to_clean 5 and next_to_use
    // 3 give 1.
    return static_cast<uint16_t>((ntc > ntu ? 0 : sq->count) + ntc - ntu - 1);
}

// sq_lock is held from the choice of the slot until completion or time-out, so commands on one
// queue run strictly one after another. The buffer serves both directions: its content goes out
// with the command and the reply is copied back into it.
sivo_status sivo_sq_send_cmd(sivo_hw *hw, sivo_ctrlq *cq, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size,
                             sivo_cmd_details *cd)
{
    // Tested before the lock is taken, so this return has nothing to release and leaves
    // sq_last_status as it was.
    if (hw->reset_pending != 0) {
        return SIVO_ERR_RESET_ONGOING;
    }
    sivo_acquire_lock(&cq->sq_lock);
    sivo_status status = SIVO_SUCCESS;
    sivo_ctrlq_ring *sq = &cq->sq;
    // Cleared up front so that a call failing before the firmware answers does not leave the code
    // of an earlier command behind.
    cq->sq_last_status = SIVO_AQ_RC_OK;
    if (sq->count == 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Control Send queue not initialized.\n");
        sivo_release_lock(&cq->sq_lock);
        return SIVO_ERR_AQ_EMPTY;
    }
    if (buf != nullptr) {
        if (buf_size == 0) {
            sivo_release_lock(&cq->sq_lock);
            return SIVO_ERR_PARAM;
        }
        if (buf_size > cq->sq_buf_size) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Invalid buffer size for Control Send queue: %d.\n", buf_size);
            sivo_release_lock(&cq->sq_lock);
            return SIVO_ERR_INVAL_SIZE;
        }
        // The buffer flags go into the caller's own descriptor, while the length and DMA address
        // set further down go only into the on_ring copy.
        uint16_t flags = KepAdminQGetFlags(desc) | SIVO_AQ_FLAG_BUF;
        if (buf_size > SIVO_AQ_LARGE_BUF) {
            flags |= SIVO_AQ_FLAG_LB;
        }
        KepAdminQSetFlags(desc, flags);
    } else {
        buf_size = 0;
    }
    uint32_t head = sivo_rd32(hw, sq->head);
    // Catches a head outside the ring, such as the all-ones value a PCI device returns when it no
    // longer responds.
    if (head >= cq->num_sq_entries) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "head overrun at %d in the Control Send Queue ring\n",
                         static_cast<int>(head));
        sivo_release_lock(&cq->sq_lock);
        return SIVO_ERR_AQ_FULL;
    }
    // Reclaiming happens here, at the start of the next send, rather than after a completion.
    if (sivo_clean_sq(hw, cq) == 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: Control Send Queue is full.\n");
        sivo_release_lock(&cq->sq_lock);
        return SIVO_ERR_AQ_FULL;
    }

    const uint32_t slot = sq->next_to_use;
    KEP_ADMINQ_DESCRIPTOR on_ring = *desc;
    // Payload and descriptor must both be in DMA memory before the tail write below, because the
    // firmware may fetch them as soon as the tail moves.
    if (buf != nullptr) {
        sivo_dma_mem *dma = &sq->r_bufs[slot];
        sivo_memcpy(dma->va, buf, buf_size, SIVO_NONDMA_TO_DMA);
        KepAdminQSetDataLength(&on_ring, buf_size);
        KepAdminQSetBufferAddress(&on_ring, dma->pa);
    }
    WriteSlot(sq, slot, &on_ring);
    sivo_debug_print(hw, SIVO_DBG_ALL, "ATQ: Control Send queue desc and buffer:\n");
    sivo_cq_debug(hw, cq, &on_ring, buf, buf_size, false);
    if (hw->default_dev_id != 0) {
        KepDelayMilliseconds(kDefaultDevIdDoorbellWaitMs);
    }

    // The tail names the slot after the last filled one; filling slot 63 of 64 wraps it to 0.
    sq->next_to_use = static_cast<uint16_t>(slot + 1 == sq->count ? 0 : slot + 1);
    sivo_wr32(hw, sq->tail, sq->next_to_use);
    (void)sivo_rd32(hw, SIVO_GL_FLUSH_REGISTER);
    KepDelayMicroseconds(kDoorbellSettleUs);

    KEP_ADMINQ_DESCRIPTOR answer = {};
    bool completed = false;
    for (uint32_t polls = 0; polls < cq->sq_cmd_timeout; polls++) {
        ReadSlot(sq, slot, &answer);
        // The command is done when head has caught up with the new tail. This works because the
        // lock keeps this command the newest on the ring: for slot 63 of 64, head must read 0.
        if (sivo_rd32(hw, sq->head) == sq->next_to_use) {
            completed = true;
            break;
        }
        if (hw->default_dev_id != 0) {
            KepDelayMilliseconds(kDefaultDevIdPollWaitMs);
        } else {
            KepDelayMicroseconds(kPollWaitUs);
        }
    }

    if (completed) {
        *desc = answer;
        uint16_t returned = KepAdminQGetDataLength(&answer);
        if (buf != nullptr) {
            // A reply longer than the caller's buffer is not copied at all: 512 bytes returned for
            // a 256-byte buffer leave buf unchanged and give SIVO_ERR_AQ_ERROR. The firmware's
            // code is still recorded below.
            if (returned > buf_size) {
                sivo_debug_print(hw, SIVO_DBG_ALL, "Return len %d > than buf len %d\n", returned, buf_size);
                status = SIVO_ERR_AQ_ERROR;
            } else {
                sivo_memcpy(buf, sq->r_bufs[slot].va, returned, SIVO_DMA_TO_NONDMA);
            }
        }
        uint16_t retval = KepAdminQGetReturnValue(&answer);
        if (retval != 0) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Control Send Queue command 0x%04X completed with error 0x%X\n",
                             KepAdminQGetOpcode(&answer), retval);
            // Only the low byte decides: 0x0100 is logged yet counts as success, while 0x0105
            // fails and leaves 5 in sq_last_status.
            if ((retval & 0xFFu) != 0 && status == SIVO_SUCCESS) {
                status = SIVO_ERR_AQ_ERROR;
            }
        }
        cq->sq_last_status = retval & 0xFFu;
        sivo_debug_print(hw, SIVO_DBG_ALL, "ATQ: desc and buffer writeback:\n");
        sivo_cq_debug(hw, cq, &answer, buf, buf_size, true);
        WriteBack(cq, slot, cd);
        sivo_release_lock(&cq->sq_lock);
        return status;
    }

    sivo_debug_print(hw, SIVO_DBG_ALL, "ATQ: desc and buffer writeback:\n");
    sivo_cq_debug(hw, cq, &answer, buf, buf_size, true);
    WriteBack(cq, slot, cd);
    // A critical bit on either ring tells a firmware failure from a plain time-out. The difference
    // matters to sivo_init_all_ctrlq, which retries only after the critical error.
    if ((sivo_rd32(hw, cq->rq.len) & cq->rq.len_crit_mask) != 0 ||
        (sivo_rd32(hw, sq->len) & sq->len_crit_mask) != 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Critical FW error.\n");
        status = SIVO_ERR_AQ_FW_CRITICAL;
    } else {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Control Send Queue Writeback timeout.\n");
        status = SIVO_ERR_AQ_TIMEOUT;
    }
    sivo_release_lock(&cq->sq_lock);
    return status;
}

// Takes at most one event per call; the caller sets msg_buf and buf_len first and can repeat while
// pending is nonzero. It uses rq_lock only, so events can be taken while a send waits on the same
// queue.
sivo_status sivo_receive_rq_event(sivo_hw *hw, sivo_ctrlq *cq, sivo_ctrlq_event *e, uint16_t *pending)
{
    sivo_acquire_lock(&cq->rq_lock);
    sivo_ctrlq_ring *rq = &cq->rq;
    e->desc = KEP_ADMINQ_DESCRIPTOR{};
    if (rq->count == 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Control Receive queue not initialized.\n");
        sivo_release_lock(&cq->rq_lock);
        return SIVO_ERR_AQ_EMPTY;
    }
    sivo_status status = SIVO_SUCCESS;
    uint32_t ntc = rq->next_to_clean;
    uint32_t ntu = sivo_rd32(hw, rq->head) & rq->head_mask;
    // Head is where the firmware will write next, so equal indexes mean nothing has arrived.
    if (ntc == ntu) {
        status = SIVO_ERR_AQ_NO_WORK;
    } else {
        KEP_ADMINQ_DESCRIPTOR desc;
        ReadSlot(rq, ntc, &desc);
        uint16_t retval = KepAdminQGetReturnValue(&desc);
        // An event with the error flag is only logged here; it is still delivered with a success
        // status, and its code is kept in rq_last_status.
        if ((KepAdminQGetFlags(&desc) & SIVO_AQ_FLAG_ERR) != 0) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Control Receive Queue Event 0x%04X received with error 0x%X\n",
                             KepAdminQGetOpcode(&desc), retval);
        }
        cq->rq_last_status = retval;
        e->desc = desc;
        uint16_t datalen = KepAdminQGetDataLength(&desc);
        // A long message is cut to the caller's buffer: 300 bytes with a buf_len of 256 give a
        // msg_len of 256. The full length stays readable in e->desc, but the rest is lost once the
        // slot is posted again.
        e->msg_len = datalen < e->buf_len ? datalen : e->buf_len;
        if (e->msg_buf != nullptr && e->msg_len != 0) {
            sivo_memcpy(e->msg_buf, rq->r_bufs[ntc].va, e->msg_len, SIVO_DMA_TO_NONDMA);
        }
        sivo_debug_print(hw, SIVO_DBG_ALL, "ARQ: desc and buffer:\n");
        // The dump never reads past the caller's buffer.
        sivo_cq_debug(hw, cq, &desc, e->msg_buf, e->buf_len < cq->rq_buf_size ? e->buf_len : cq->rq_buf_size, true);
        // Must come after the copy and the dump, because this and the tail write return the buffer
        // to the firmware, which may then overwrite it.
        PostReceiveSlot(cq, ntc);
        sivo_wr32(hw, rq->tail, ntc);
        ntc++;
        if (ntc == rq->count) {
            ntc = 0;
        }
        rq->next_to_clean = static_cast<uint16_t>(ntc);
        rq->next_to_use = static_cast<uint16_t>(ntu);
    }
    if (pending != nullptr) {
        // Head is read again so that events which arrived during this call are counted. With 64
        // entries, head 2 and next_to_clean 62, the sum is 64 + 2 - 62 = 4 waiting.
        uint32_t head = sivo_rd32(hw, rq->head) & rq->head_mask;
        *pending = static_cast<uint16_t>((head < rq->next_to_clean ? rq->count : 0) + head - rq->next_to_clean);
    }
    sivo_release_lock(&cq->rq_lock);
    return status;
}

void sivo_cq_debug(sivo_hw *hw, sivo_ctrlq *cq, const KEP_ADMINQ_DESCRIPTOR *desc, const void *buf, uint16_t buf_len,
                   bool response)
{
    if ((hw->debug_mask & (SIVO_DBG_AQ_MSG | SIVO_DBG_AQ_DESC)) == 0 || desc == nullptr) {
        return;
    }
    uint16_t datalen = KepAdminQGetDataLength(desc);
    uint16_t flags = KepAdminQGetFlags(desc);
    sivo_debug_print(hw, SIVO_DBG_AQ_DESC, "%s %s: opcode 0x%04X, flags 0x%04X, datalen 0x%04X, retval 0x%04X\n",
                     sivo_ctrlq_name(cq->qtype), response ? "Response" : "Command", KepAdminQGetOpcode(desc), flags,
                     datalen, KepAdminQGetReturnValue(desc));
    sivo_debug_print(hw, SIVO_DBG_AQ_DESC, "\tcookie (h,l) 0x%08X 0x%08X\n", KepAdminQGetCookieHigh(desc),
                     KepAdminQGetCookieLow(desc));
    sivo_debug_print(hw, SIVO_DBG_AQ_DESC, "\tparam (0,1)  0x%08X 0x%08X\n", KepAdminQGetParameter32(desc, 0),
                     KepAdminQGetParameter32(desc, 4));
    sivo_debug_print(hw, SIVO_DBG_AQ_DESC, "\taddr (h,l)   0x%08X 0x%08X\n", KepAdminQGetParameter32(desc, 8),
                     KepAdminQGetParameter32(desc, 12));
    // The buffer is printed only when a done, complete or read flag is set, and for the smaller of
    // the descriptor's length and buf_len, so a large length from the firmware cannot run past the
    // buffer.
    if (buf != nullptr && datalen != 0 && (flags & (SIVO_AQ_FLAG_DD | SIVO_AQ_FLAG_CMP | SIVO_AQ_FLAG_RD)) != 0) {
        sivo_debug_print(hw, SIVO_DBG_AQ_DESC, "Buffer:\n");
        sivo_debug_array(hw, SIVO_DBG_AQ_DESC, 16, 1, buf, datalen < buf_len ? datalen : buf_len);
    }
}

// Two queue pairs of one simulated 40-gigabit adapter joined in loopback:
// the engine brought up with its register base mapped (so that the QP and
// CQ doorbells reach the emulator), one CQ per QP created through the CQP,
// each QP initialized, its host context written (the peer named, the
// completion context its queue-layer record) and created. Buffers come from
// the adapter's DMA memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dorviw_engine_fixture.h"
#include "dorviw_pble.h"
#include "dorviw_qp.h"

struct DorviwLoopbackSide {
    dorviw_sc_qp qp = {};
    dorviw_sc_cq cq = {};
    dorviw_dma_mem sq = {}, rq = {}, qpShadow = {}, context = {}, q2 = {}, cqRing = {}, cqShadow = {};
    std::vector<uint64_t> sqIds, rqIds;
    uint32_t chunk = 0; // the PBLE chunk naming the rings, when mapped
};

class DorviwLoopback {
public:
    // Mapped: both QPs' rings are named through PBLEs (a 256-byte chunk per
    // QP from the host-memory cache's PBLE range) instead of addresses.
    explicit DorviwLoopback(uint32_t QueueSize = 32, uint8_t Fragments = 4, const std::string &Faults = std::string(),
                            bool Mapped = false);
    ~DorviwLoopback();
    DorviwLoopback(const DorviwLoopback &) = delete;
    DorviwLoopback &operator=(const DorviwLoopback &) = delete;

    // Status of the bring-up (0 when both QPs exist in the engine).
    dorviw_status Status() const { return m_status; }
    // A DMA buffer filled with a byte pattern from a seed.
    dorviw_dma_mem Buffer(uint32_t Size, uint8_t Seed);
    std::vector<uint8_t> Bytes(const dorviw_dma_mem &Mem, uint32_t Offset, uint32_t Length);
    // Polls a side's CQ once (entries handed back as they are read).
    dorviw_status Poll(DorviwLoopbackSide &Side, dorviw_cq_poll_info *Info);

    DorviwEngine e;
    dorviw_sc_pd pd = {};
    DorviwLoopbackSide a, b;
    dorviw_pble_info pble = {};
    std::vector<dorviw_pble_chunk> chunks256, chunks4k;

private:
    dorviw_status Side(DorviwLoopbackSide &S, uint32_t QpId, uint32_t PeerId, uint32_t CqId);
    dorviw_status Pbles();
    // Puts the PBLEs of a QP's two ring pages in its chunk; its first FPM index.
    dorviw_status MapRings(DorviwLoopbackSide &S, uint64_t *first);
    uint32_t m_queueSize;
    uint8_t m_fragments;
    bool m_mapped;
    dorviw_status m_status = DORVIW_ERR_BAD_PTR;
};

#define DORVIW_LOOPBACK_QP_A 3u
#define DORVIW_LOOPBACK_QP_B 4u

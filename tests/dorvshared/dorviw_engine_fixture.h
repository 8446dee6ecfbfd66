// The RDMA engine's shared code on a simulated 40-gigabit adapter: the
// device record with its FPM buffers and host-memory-cache record, the
// control queue pair and its completion queue in the adapter's DMA memory,
// brought up and released again, and the engine the emulator runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dorv_sim_adapter.h"
#include "dorviw.h"
#include "sim_fw40_rdma.h"

class DorviwEngine {
public:
    explicit DorviwEngine(const std::string &Faults = std::string(), bool DoorbellOn = true,
                          uint32_t RingSize = 32);
    ~DorviwEngine();
    DorviwEngine(const DorviwEngine &) = delete;
    DorviwEngine &operator=(const DorviwEngine &) = delete;

    // Device init, CQP init and start, CCQ set-up and start; statuses kept.
    dorviw_status Init();
    dorviw_status StartCqp();
    dorviw_status StartCcq(bool CeqValid = false);
    // Stops the CCQ and the CQP (whatever was started) and frees the memory.
    void Release();

    dorviw_dma_mem Dma(uint32_t Size, uint32_t Alignment = 64);
    uint64_t Qword(const void *Dma, uint32_t Index);
    // The element of the CQP's ring at an index, as qwords.
    std::vector<uint64_t> Element(uint32_t Index);

    DorvSimAdapter adapter;
    dorviw_hw hw = {};
    std::unique_ptr<dorviw_sc_dev> dev;
    std::unique_ptr<hmc_info> hmc;
    dorviw_hmc_obj_info objects[DORVIW_HMC_OBJECT_TYPES] = {};
    dorviw_sc_cqp cqp = {};
    dorviw_sc_cq ccq = {};
    dorviw_dma_mem query = {}, commit = {}, ring = {}, context = {}, ccqRing = {}, shadow = {};
    std::vector<uint64_t> scratch;
    uint32_t ringSize;
    SimFw40Rdma *engine = nullptr;
    // The register base Init gives the device (none by default).
    uint8_t *registerBase = nullptr;

private:
    std::vector<dorviw_dma_mem> m_blocks;
    bool m_cqpStarted = false;
    bool m_ccqStarted = false;
};

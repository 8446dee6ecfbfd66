// The 100-gigabit time-sync clock's start-up, the hardware semaphore, the
// source timer's increment value, and the timestamps: reading and clearing
// them, the timestamp memory reset and status, the offset-ready flags and
// the model 2 captures.
#include "kepos_time.h"
#include "sivo_common.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_ptp_hw.h"

namespace {

constexpr uint32_t kSemaphoreBusy = 0x1;
// With 5 ms after each busy read, the semaphore is given up after about 75 ms.
constexpr uint32_t kSemaphoreReads = 15;
constexpr uint32_t kSemaphoreWaitMs = 5;
constexpr uint32_t kSidebandEnableBits = 0x6;
constexpr uint32_t kVernierWindow = 0x111ED;
// Bit 31 is set to make a request and reads back as 0 once the answer is there. Around it the same
// register holds the index in bits 24-29 and, in the answer, the timestamp's top byte in bits
// 16-23.
constexpr uint32_t kLowLatencyRequest = 0x80000000u;
constexpr uint32_t kLowLatencyIndexShift = 24;
constexpr uint32_t kLowLatencyIndexMask = 0x3F000000u;
// 1000 reads with 10 microseconds between them allow about 10 ms for an answer.
constexpr uint32_t kLowLatencyReads = 1000;
constexpr uint32_t kLowLatencyWaitUs = 10;
constexpr uint32_t kLowLatencyHighShift = 16;
constexpr uint32_t kLowLatencyHighMask = 0xFF;
constexpr uint32_t kHighByte = 0xFF;
constexpr uint32_t kTsMemoryReset = 1;
// Every bit but bit 0, the exact complement of the reset value, so writing it ends the reset.
constexpr uint32_t kTsMemoryRun = 0xFFFFFFFEu;
constexpr uint8_t kPortsPerQuad = 4;

// Bit n of ena_lports stands for port n: a mask of 0x5 enables ports 0 and 2.
bool PortEnabled(const sivo_hw *hw, uint8_t port) { return (hw->ena_lports & (1u << port)) != 0; }

// Passes the status through unchanged and only adds the log line, so callers can chain reads on
// it. The value is meaningful on success alone.
sivo_status ReadPhy1(sivo_hw *hw, uint32_t addr, uint32_t *value, const char *what)
{
    const sivo_status status = sivo_read_ptp_reg(hw, addr, value, true);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "%s, err %d\n", what, status);
    }
    return status;
}

// A quad register; a failure prints "<what>, err %d" (what may name the quad).
sivo_status ReadQuad(sivo_hw *hw, uint8_t quad, uint16_t offset, uint32_t *value, const char *what, bool name_quad)
{
    // The two failure branches differ only in whether the message names the quad; the status is
    // returned either way.
    const sivo_status status = sivo_read_quad_reg(hw, quad, offset, value);
    if (status != SIVO_SUCCESS && name_quad) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "%s for quad %u, err %d\n", what, quad, status);
    } else if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "%s, err %d\n", what, status);
    }
    return status;
}

// Posts a request for one timestamp index and polls the same register until the request bit drops.
// On a timeout the output is left untouched and SIVO_ERR_NOT_READY is returned.
sivo_status ReadLowLatency(sivo_hw *hw, uint8_t idx, uint64_t *tstamp)
{
    // The mask keeps the index within its six bits, away from the request bit: index 5 is written
    // as 0x85000000.
    sivo_wr32(hw, SIVO_PTP_LL_TS_REQ,
              kLowLatencyRequest | ((static_cast<uint32_t>(idx) << kLowLatencyIndexShift) & kLowLatencyIndexMask));
    for (uint32_t read = 0; read < kLowLatencyReads; read++) {
        const uint32_t value = sivo_rd32(hw, SIVO_PTP_LL_TS_REQ);
        if ((value & kLowLatencyRequest) == 0) {
            // The finished request word itself carries bits 32-39: 0x00120000 gives 0x12. Bit 0 of
            // the low word is then forced to 1, so a timestamp read this way is never zero.
            const uint64_t high = (value >> kLowLatencyHighShift) & kLowLatencyHighMask;
            *tstamp = high << 32 | (sivo_rd32(hw, SIVO_PTP_LL_TS_DATA) | 1u);
            return SIVO_SUCCESS;
        }
        KepDelayMicroseconds(kLowLatencyWaitUs);
    }
    sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read PTP timestamp using low latency read\n");
    return SIVO_ERR_NOT_READY;
}

} // namespace

// The reads do the claiming: the first one that finds the busy bit clear counts as ownership, and
// nothing is written. The caller must test the result and call sivo_ptp_unlock only after true.
bool sivo_ptp_lock(sivo_hw *hw)
{
    for (uint32_t read = 0; read < kSemaphoreReads; read++) {
        // Each PF has its own semaphore register, selected by pf_id.
        if ((sivo_rd32(hw, SIVO_GLTSYN_SEM(hw->pf_id)) & kSemaphoreBusy) == 0) {
            return true;
        }
        KepDelayMilliseconds(kSemaphoreWaitMs);
    }
    return false;
}

// Writing 0 gives the semaphore back; it does not check who holds it, so it must be paired with a
// successful sivo_ptp_lock.
void sivo_ptp_unlock(sivo_hw *hw) { sivo_wr32(hw, SIVO_GLTSYN_SEM(hw->pf_id), 0); }

uint64_t sivo_ptp_read_src_incval(sivo_hw *hw)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    // The increment value is 40 bits wide, so only the low byte of the high register counts. It is
    // held in 64 bits so that the shift keeps it: high 0x01 and low 0x40000000 give 0x140000000.
    const uint64_t high = sivo_rd32(hw, SIVO_GLTSYN_INCVAL_H(t)) & kHighByte;
    return high << 32 | sivo_rd32(hw, SIVO_GLTSYN_INCVAL_L(t));
}

// Writes the window length to each enabled port in turn. The first failure ends the loop, with
// earlier ports already written.
sivo_status sivo_ptp_set_vernier_wl(sivo_hw *hw)
{
    for (uint8_t port = 0; port < hw->ptp_lports; port++) {
        if (!PortEnabled(hw, port)) {
            continue;
        }
        const sivo_status status = sivo_write_phy_reg(hw, port, P_REG_WL, kVernierWindow);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to set vernier window length for port %u, err %d\n", port,
                             status);
            return status;
        }
    }
    return SIVO_SUCCESS;
}

// Enables the timer this function owns, then does the set-up its PHY model needs. The model must
// already be chosen by sivo_ptp_init_phy_model; an unknown one is refused, though by then the
// timer has been enabled.
sivo_status sivo_ptp_init_phc(sivo_hw *hw)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    sivo_wr32(hw, SIVO_GLTSYN_ENA(t), 1);
    (void)sivo_rd32(hw, SIVO_GLTSYN_STAT(t));
    switch (hw->ptp_phy_model) {
    case SIVO_PHY_MODEL_1: {
        // Register writes may be posted on the bus; the read that follows pushes this one out to
        // the device before the PHY is enabled.
        sivo_wr32(hw, SIVO_GLTSYN_SYNC_DLAY, 0);
        (void)sivo_rd32(hw, SIVO_PTP_FLUSH_REG);
        const sivo_status status = sivo_write_ptp_reg(hw, SIVO_PHY1_TSYN_ENA(t), 1, true);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP, "PTP failed in ena_phy_time_syn %d\n", status);
        }
        return status;
    }
    case SIVO_PHY_MODEL_2:
        // Read, modified and written back so that the register's other bits survive.
        sivo_wr32(hw, SIVO_PTP_SB_CTRL, sivo_rd32(hw, SIVO_PTP_SB_CTRL) | kSidebandEnableBits);
        return sivo_ptp_set_vernier_wl(hw);
    case SIVO_PHY_MODEL_3:
        sivo_wr32(hw, SIVO_GLTSYN_SYNC_DLAY, 0);
        (void)sivo_rd32(hw, SIVO_PTP_FLUSH_REG);
        return SIVO_SUCCESS;
    default:
        return SIVO_ERR_NOT_SUPPORTED;
    }
}

// What block means depends on the model: a port for models 1 and 3, a quad for model 2. The output
// is written only on success, so a caller must not use it after an error.
sivo_status sivo_ptp_read_tstamp(sivo_hw *hw, uint8_t block, uint8_t idx, uint64_t *tstamp)
{
    uint32_t low = 0;
    uint32_t high = 0;
    sivo_status status = SIVO_SUCCESS;
    switch (hw->ptp_phy_model) {
    case SIVO_PHY_MODEL_1:
        // The low latency path selects the timestamp by idx alone; block plays no part in it.
        if (hw->dev_caps.ts_dev_info.ts_ll_read != 0) {
            return ReadLowLatency(hw, idx, tstamp);
        }
        status = ReadPhy1(hw, SIVO_PHY1_TS_L(block, idx), &low, "Failed to read low PTP timestamp register");
        if (status == SIVO_SUCCESS) {
            // The high register sits 4 bytes above the low one. It is read only if the low read
            // worked, so the first error is the one returned.
            status = ReadPhy1(hw, SIVO_PHY1_TS_L(block, idx) + 4, &high, "Failed to read high PTP timestamp register");
        }
        if (status == SIVO_SUCCESS) {
            *tstamp = static_cast<uint64_t>(high & kHighByte) << 32 | low;
        }
        return status;
    case SIVO_PHY_MODEL_2:
        status = ReadQuad(hw, block, Q_REG_TS_L(idx), &low, "Failed to read low PTP timestamp register", false);
        if (status == SIVO_SUCCESS) {
            status = ReadQuad(hw, block, Q_REG_TS_H(idx), &high, "Failed to read high PTP timestamp register", false);
        }
        // Model 2 splits the 40 bits the other way: the high register holds bits 8-39 and the low
        // one just bits 0-7. High 0x12345678 and low 0x9A give 0x123456789A.
        if (status == SIVO_SUCCESS) {
            *tstamp = static_cast<uint64_t>(high) << 8 | (low & kHighByte);
        }
        return status;
    case SIVO_PHY_MODEL_3: {
        // The timestamps of the four ports are interleaved, so idx steps by 4: port 2 with idx 3
        // is entry 2 + 4 * 3 = 14.
        const uint32_t c = block + kPortsPerQuad * static_cast<uint32_t>(idx);
        low = sivo_rd32(hw, SIVO_PTP_TS_LOW(c));
        high = sivo_rd32(hw, SIVO_PTP_TS_HIGH(c));
        *tstamp = static_cast<uint64_t>(high & kHighByte) << 32 | low;
        return SIVO_SUCCESS;
    }
    default:
        return SIVO_ERR_NOT_SUPPORTED;
    }
}

// Model 1 reads the timestamp and then writes zero to both halves, while for model 2 the read is
// the whole operation. Model 3 is refused.
sivo_status sivo_ptp_clear_tstamp(sivo_hw *hw, uint8_t block, uint8_t idx)
{
    uint64_t unused = 0;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        // The value is thrown away, but the read has to succeed: a failure returns before either
        // register is zeroed.
        sivo_status status = sivo_ptp_read_tstamp(hw, block, idx, &unused);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read the timestamp register for lport %u, idx %u, err %d\n",
                             block, idx, status);
            return status;
        }
        status = sivo_write_ptp_reg(hw, SIVO_PHY1_TS_L(block, idx), 0, true);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP,
                             "Failed to clear low PTP timestamp register for lport %u, idx %u, err %d\n", block, idx,
                             status);
            return status;
        }
        // If this second write fails, the low half has already been zeroed and the high half may
        // still hold its old value.
        status = sivo_write_ptp_reg(hw, SIVO_PHY1_TS_L(block, idx) + 4, 0, true);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP,
                             "Failed to clear high PTP timestamp register for lport %u, idx %u, err %d\n", block,
                             idx, status);
        }
        return status;
    }
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        const sivo_status status = sivo_ptp_read_tstamp(hw, block, idx, &unused);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read the timestamp register for quad %u, idx %u, err %d\n",
                             block, idx, status);
        }
        return status;
    }
    return SIVO_ERR_NOT_SUPPORTED;
}

void sivo_ptp_reset_ts_memory(sivo_hw *hw)
{
    if (hw->ptp_phy_model != SIVO_PHY_MODEL_2) {
        return;
    }
    // SIVO_PTP_MAX_QUAD is the last index and not a count, hence the <=: quads 0 to 4. Quads
    // without a bit in lport_groups are skipped. Each reset is followed at once by its release,
    // and a failed write does not stop the others.
    for (uint8_t quad = 0; quad <= SIVO_PTP_MAX_QUAD; quad++) {
        if ((hw->lport_groups & (1u << quad)) == 0) {
            continue;
        }
        (void)sivo_write_quad_reg(hw, quad, Q_REG_TS_CTRL, kTsMemoryReset);
        (void)sivo_write_quad_reg(hw, quad, Q_REG_TS_CTRL, kTsMemoryRun);
    }
}

sivo_status sivo_ptp_read_tx_memory_status(sivo_hw *hw, uint8_t quad, uint64_t *status_out)
{
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        uint32_t high = 0;
        uint32_t low = 0;
        // The upper word is read first and the output is assembled only when both reads worked.
        sivo_status status =
            ReadQuad(hw, quad, Q_REG_TX_MEMORY_STATUS_U, &high, "Failed to read TX_MEMORY_STATUS_U", true);
        if (status == SIVO_SUCCESS) {
            status = ReadQuad(hw, quad, Q_REG_TX_MEMORY_STATUS_L, &low,
                              "Failed to read TX_MEMORY_STATUS_L", true);
        }
        if (status == SIVO_SUCCESS) {
            *status_out = static_cast<uint64_t>(high) << 32 | low;
        }
        return status;
    }
    // One platform is excepted here although it uses model 3; it falls through to the fixed answer
    // below.
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_3 && hw->platform_type != SIVO_PLATFORM_QUBREL) {
        const uint64_t high = sivo_rd32(hw, SIVO_PTP_TX_MEM_STATUS_H);
        *status_out = high << 32 | sivo_rd32(hw, SIVO_PTP_TX_MEM_STATUS_L);
        return SIVO_SUCCESS;
    }
    // No status register is read in these cases. All 64 bits are reported as set, so a caller that
    // waits for a bit finds it at once.
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1 || hw->ptp_phy_model == SIVO_PHY_MODEL_3) {
        *status_out = ~0ull;
        return SIVO_SUCCESS;
    }
    return SIVO_ERR_NOT_SUPPORTED;
}

sivo_status sivo_ptp_clear_offset_ready(sivo_hw *hw)
{
    // These models have no flags to clear here, which counts as success so that callers need not
    // tell the models apart.
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1 || hw->ptp_phy_model == SIVO_PHY_MODEL_3) {
        return SIVO_SUCCESS;
    }
    if (hw->ptp_phy_model != SIVO_PHY_MODEL_2) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    // Every port below ptp_lports is written, enabled or not. A failure returns at once and leaves
    // the later ports unchanged.
    for (uint8_t port = 0; port < hw->ptp_lports; port++) {
        sivo_status status = sivo_write_phy_reg(hw, port, P_REG_TX_OR, 0);
        if (status != SIVO_SUCCESS) {
            sivo_warn_print(hw, "Failed to clear PHY TX_OFFSET_READY register\n");
            return status;
        }
        status = sivo_write_phy_reg(hw, port, P_REG_RX_OR, 0);
        if (status != SIVO_SUCCESS) {
            sivo_warn_print(hw, "Failed to clear PHY RX_OFFSET_READY register\n");
            return status;
        }
    }
    return SIVO_SUCCESS;
}

// Both pointers must be valid, since the values are also printed. If the Rx read fails, tx_ts has
// already been filled, so neither value should be used after an error.
sivo_status sivo_ptp_read_port_capture(sivo_hw *hw, uint8_t port, uint64_t *tx_ts, uint64_t *rx_ts)
{
    if (hw->ptp_phy_model != SIVO_PHY_MODEL_2) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    sivo_status status = sivo_read_phy_reg64(hw, port, P_REG_TX_CAPTURE_L, tx_ts);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read REG_TX_CAPTURE, err %d\n", status);
        return status;
    }
    sivo_debug_print(hw, SIVO_DBG_PTP, "tx_init = 0x%016llx\n", static_cast<unsigned long long>(*tx_ts));
    status = sivo_read_phy_reg64(hw, port, P_REG_RX_CAPTURE_L, rx_ts);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read RX_CAPTURE, err %d\n", status);
        return status;
    }
    sivo_debug_print(hw, SIVO_DBG_PTP, "rx_init = 0x%016llx\n", static_cast<unsigned long long>(*rx_ts));
    return SIVO_SUCCESS;
}

sivo_status sivo_ptp_read_phy_incval(sivo_hw *hw, uint8_t port, uint64_t *incval)
{
    if (hw->ptp_phy_model != SIVO_PHY_MODEL_2) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    // The same 40-bit register pair that sivo_ptp_write_incval loads for model 2, so this reads
    // back what a port was given.
    const sivo_status status = sivo_read_phy_reg40(hw, port, P_REG_TIMETUS_L, incval);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read TIMETUS_L, err %d\n", status);
        return status;
    }
    sivo_debug_print(hw, SIVO_DBG_PTP, "read INCVAL = 0x%016llx\n", static_cast<unsigned long long>(*incval));
    return SIVO_SUCCESS;
}

// A copper PHY behind the record's PHY read/write operations for the link
// routines' tests: a register map with a write log, read failures on
// chosen registers, a status register whose link and autonegotiation bits
// come up after a chosen number of reads, and the MAC registers of an
// OlviRegisterModel. The virtual clock is on for the fixture's life.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fumo_hw.h"
#include "fumo_mac_type.h"
#include "olvi_register_model.h"
#include "sim_control.h"

class PhyLinkFake : public ::testing::Test {
protected:
    static constexpr uint32_t kStatusReg = 1;

    void SetUp() override
    {
        s_current = this;
        SimClockUseVirtual(true);
        m_start = SimClockNow();
        fumo_hw &hw = Hw();
        hw.phy.ops.read_reg = [](fumo_hw *, uint32_t Offset, uint16_t *Data) -> int32_t {
            return s_current->ReadPhy(Offset, Data);
        };
        hw.phy.ops.write_reg = [](fumo_hw *, uint32_t Offset, uint16_t Data) -> int32_t {
            return s_current->WritePhy(Offset, Data);
        };
        // A server-family MAC: its registers are not moved to the oldest layout.
        hw.mac.type = fumo_Q61;
        hw.phy.addr = 1;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    }
    void TearDown() override
    {
        SimClockUseVirtual(false);
        s_current = nullptr;
    }

    fumo_hw &Hw() { return m_model.Hw(); }
    OlviRegisterModel &Model() { return m_model; }
    uint16_t &Reg(uint32_t Offset) { return m_regs[Offset]; }
    const std::vector<std::pair<uint32_t, uint16_t>> &PhyWrites() const { return m_writes; }
    const std::vector<uint32_t> &PhyReads() const { return m_reads; }
    // Writes to one register, in order.
    std::vector<uint16_t> WritesTo(uint32_t Offset) const
    {
        std::vector<uint16_t> values;
        for (const auto &write : m_writes) {
            if (write.first == Offset) {
                values.push_back(write.second);
            }
        }
        return values;
    }
    size_t ReadsOf(uint32_t Offset) const
    {
        size_t count = 0;
        for (uint32_t read : m_reads) {
            count += read == Offset ? 1 : 0;
        }
        return count;
    }
    void FailReads(uint32_t Offset) { m_failReads.insert(Offset); }
    void FailWrites(uint32_t Offset) { m_failWrites.insert(Offset); }
    void ClearFailures()
    {
        m_failReads.clear();
        m_failWrites.clear();
    }
    // Status bits that appear once register 1 was read Reads times (0: at once; never: UINT32_MAX).
    void StatusBitsAfter(uint16_t Bits, uint32_t Reads)
    {
        m_statusBits = Bits;
        m_statusAfter = Reads;
        m_statusReads = 0;
    }
    // Virtual microseconds since the fixture started.
    uint64_t ElapsedMicroseconds() const { return (SimClockNow() - m_start) / 1000u; }
    void ClearLogs()
    {
        m_writes.clear();
        m_reads.clear();
    }

private:
    int32_t ReadPhy(uint32_t Offset, uint16_t *Data)
    {
        m_reads.push_back(Offset);
        if (m_failReads.count(Offset) != 0) {
            return FUMO_ERR_PHY;
        }
        uint16_t value = m_regs[Offset];
        if (Offset == kStatusReg) {
            m_statusReads++;
            value = static_cast<uint16_t>(value & ~m_statusBits);
            if (m_statusAfter != UINT32_MAX && m_statusReads > m_statusAfter) {
                value |= m_statusBits;
            }
        }
        *Data = value;
        return 0;
    }
    int32_t WritePhy(uint32_t Offset, uint16_t Data)
    {
        m_writes.emplace_back(Offset, Data);
        if (m_failWrites.count(Offset) != 0) {
            return FUMO_ERR_PHY;
        }
        m_regs[Offset] = Data;
        return 0;
    }

    static inline PhyLinkFake *s_current = nullptr;
    OlviRegisterModel m_model;
    std::map<uint32_t, uint16_t> m_regs;
    std::vector<std::pair<uint32_t, uint16_t>> m_writes;
    std::vector<uint32_t> m_reads;
    std::set<uint32_t> m_failReads;
    std::set<uint32_t> m_failWrites;
    uint16_t m_statusBits = 0;
    uint32_t m_statusAfter = UINT32_MAX;
    uint32_t m_statusReads = 0;
    uint64_t m_start = 0;
};

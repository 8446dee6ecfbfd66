// A register file behind a test adapter's MAC register slots for the
// 40-gigabit shared code: plain registers, a Shadow RAM behind the Shadow
// RAM control and data registers, and a log of the writes.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "dorv_type.h"
#include "test_adapter.h"

class DorvFakeRegisters {
public:
    DorvFakeRegisters();
    ~DorvFakeRegisters();
    DorvFakeRegisters(const DorvFakeRegisters &) = delete;
    DorvFakeRegisters &operator=(const DorvFakeRegisters &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    // A record bound to this adapter (register window, identity of the usual device).
    dorv_hw &Hw() { return m_hw; }

    void Set(uint32_t Offset, uint32_t Value) { m_values[Offset] = Value; }
    uint32_t Get(uint32_t Offset) const;
    // Values a register reads one after the other (the last one sticks).
    void Sequence(uint32_t Offset, std::vector<uint32_t> Values);
    uint32_t ReadCount(uint32_t Offset) const;
    const std::vector<std::pair<uint32_t, uint32_t>> &Writes() const { return m_writes; }

    // Shadow RAM words behind the control register; the done bit never
    // comes when Stuck is set.
    std::vector<uint16_t> &ShadowRam() { return m_shadowRam; }
    void SetStuck(bool Stuck);

    bool Read(uint32_t Offset, uint32_t *Value);
    void Write(uint32_t Offset, uint32_t Value);

private:
    TestAdapter m_adapter;
    dorv_hw m_hw = {};
    std::map<uint32_t, uint32_t> m_values;
    std::map<uint32_t, std::vector<uint32_t>> m_sequences;
    std::map<uint32_t, uint32_t> m_readCounts;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
    std::vector<uint16_t> m_shadowRam;
    bool m_stuck = false;
};

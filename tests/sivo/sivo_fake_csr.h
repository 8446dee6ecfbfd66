// A fake 100-gigabit register file with the CSR mailbox behind it, for the
// tests of the admin-command road: a test adapter record whose register
// slots reach it, a family record set up for the tool's queue in CSRs, and a
// firmware that answers each command from a handler, busy a given number of
// times, or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kepadminq.h"
#include "sivo_type.h"
#include "test_adapter.h"

struct FakeCommand {
    KEP_ADMINQ_DESCRIPTOR Desc;
    std::vector<uint8_t> Buffer; // the mailbox buffer as the tool left it
};

class FakeCsrDevice {
public:
    FakeCsrDevice();
    ~FakeCsrDevice();

    sivo_hw *Hw() const { return m_hw; }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter.Record(); }

    uint32_t Reg(uint32_t Offset) const;
    void SetReg(uint32_t Offset, uint32_t Value);
    // Register writes to one offset, in order.
    std::vector<uint32_t> WritesTo(uint32_t Offset) const;

    // Commands the firmware took, in order.
    std::vector<FakeCommand> Commands;
    // The next commands of this opcode answer busy (12); 0x0000 matches any opcode.
    uint32_t BusyCount = 0;
    uint16_t BusyOpcode = 0;
    // The firmware never answers.
    bool Silent = false;
    // The firmware goes away on a command of this opcode without answering:
    // the control register reads 0 (0: never).
    uint16_t VanishOpcode = 0;
    // Answers with this opcode instead of the one sent (0: the one sent).
    uint16_t WrongOpcode = 0;
    // Fills the answer (descriptor and buffer); the default answers success
    // with the version of the firmware for 0x0001.
    std::function<void(KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &)> Handler;

    // Virtual milliseconds since the fixture was made.
    uint64_t ElapsedMs() const;

private:
    friend struct FakeCsrAccess;
    void OnControlWrite(uint32_t Value);

    TestAdapter m_adapter;
    sivo_hw *m_hw;
    std::map<uint32_t, uint32_t> m_regs;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
    uint64_t m_start;
};

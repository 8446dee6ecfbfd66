// A fake J63 adapter for the command-interface tests: a test adapter record
// whose register slots reach a register file, the module's adapter
// interface hung in it (so that both the shared code and the module's
// tools' window work on it), and a firmware behind both command windows
// (the driver's HICR window and the tools' window) that answers each
// command from a handler, at once, later through the alternate window, or
// never. Waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kepadminq.h"
#include "tesk_i.h"
#include "test_adapter.h"

// How the firmware completes a command.
enum class J63FakeAnswer {
    Now,     // the answer in the descriptor window, C cleared
    Later,   // accepted (C and SV), the answer in the alternate window after LaterPolls reads
    Never,   // C stays set
    NoFlags, // C cleared without SV or EV
};

struct J63FakeCommand {
    bool Tools = false;            // sent through the tools' window
    KEP_ADMINQ_DESCRIPTOR Desc{};  // the descriptor the firmware found
    std::vector<uint8_t> Buffer;   // the buffer window as the firmware found it (4096 bytes)
};

class J63AciFake {
public:
    J63AciFake();
    ~J63AciFake();
    J63AciFake(const J63AciFake &) = delete;
    J63AciFake &operator=(const J63AciFake &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    tesk_hw *Hw() { return &m_interface.Hw; }
    TESK_ADAPTER_INTERFACE &Interface() { return m_interface; }

    uint32_t Reg(uint32_t Offset) const;
    void SetReg(uint32_t Offset, uint32_t Value);
    // Register writes in order.
    const std::vector<std::pair<uint32_t, uint32_t>> &Writes() const { return m_writes; }
    std::vector<uint32_t> WritesTo(uint32_t Offset) const;
    // Writes into [First, First + Bytes).
    size_t WritesIn(uint32_t First, uint32_t Bytes) const;
    uint32_t ReadsOf(uint32_t Offset) const;
    void ClearLog();

    // Firmware side.
    J63FakeAnswer Mode = J63FakeAnswer::Now;
    uint32_t LaterPolls = 3;
    // Fills the answer descriptor (a copy of the request with retval 0 and
    // the flags as sent) and the buffer (the buffer window's bytes, which
    // become the answer's buffer). Unset: the request echoed.
    std::function<void(const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &)> Handler;
    std::vector<J63FakeCommand> Commands;

    uint64_t ElapsedMs() const;

private:
    friend struct J63AciFakeAccess;
    uint32_t Read(uint32_t Offset);
    void Write(uint32_t Offset, uint32_t Value);
    void Start(bool Tools);

    TestAdapter m_adapter;
    TESK_ADAPTER_INTERFACE m_interface;
    std::map<uint32_t, uint32_t> m_regs;
    std::map<uint32_t, uint32_t> m_reads;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
    // A later completion waiting: the window, the answer and the reads left.
    bool m_pending = false;
    bool m_pendingTools = false;
    KEP_ADMINQ_DESCRIPTOR m_pendingAnswer{};
    uint32_t m_pendingReads = 0;
    uint64_t m_start = 0;
};

// The descriptor's eight little-endian words.
std::vector<uint32_t> J63DescWords(const KEP_ADMINQ_DESCRIPTOR &Desc);

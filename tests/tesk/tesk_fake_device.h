// A fake 10-gigabit register file for the shared code's tests: a test
// adapter record whose register slots reach it, a hardware record pointing
// back to that adapter, the semaphore registers with their hardware side
// effects (SMBI and the register semaphore taken by the read that finds
// them clear), another driver or the firmware holding semaphore bits for a
// while or for ever, and a management firmware behind HICR and its mailbox
// RAM that answers each command from a handler, checks its checksum, or
// never answers. Waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "tesk_type.h"
#include "test_adapter.h"

// Hold durations.
constexpr uint64_t kHoldForever = UINT64_MAX;
// The reply status of a command the firmware refuses (bad checksum, or a
// command it does not know).
constexpr uint8_t kFakeFwStatusFailed = 0x02;

class TeskFakeDevice {
public:
    // A record for the device ID (vendor 0x8086) on the given port; the
    // record is set up by tesk_init_shared_code.
    explicit TeskFakeDevice(uint16_t DeviceId, uint8_t LanId = 0);
    ~TeskFakeDevice();
    TeskFakeDevice(const TeskFakeDevice &) = delete;
    TeskFakeDevice &operator=(const TeskFakeDevice &) = delete;

    tesk_hw *Hw() { return &m_hw; }
    int32_t InitStatus() const { return m_initStatus; }

    uint32_t Reg(uint32_t Offset) const;
    void SetReg(uint32_t Offset, uint32_t Value);
    uint32_t Swsm() const { return m_swsm; }
    uint32_t Sync() const { return m_sync; }

    // Register traffic.
    uint32_t ReadsOf(uint32_t Offset) const;
    std::vector<uint32_t> WritesTo(uint32_t Offset) const;
    size_t AccessCount() const { return m_accesses; }

    // Another driver holds SMBI for this many virtual ms from now.
    void HoldSmbi(uint64_t Ms);
    // SWESMBI never sticks.
    bool RefuseSwesmbi = false;
    // The firmware (or another owner) holds these SW_FW_SYNC bits for this
    // many virtual ms from now; a write that clears them frees them.
    void HoldSyncBits(uint32_t Bits, uint64_t Ms);
    // Another owner holds the register semaphore (SW_FW_SYNC bit 31) for ever.
    bool HoldRegsmp = false;

    // The firmware side of HICR. Commands as the firmware found them
    // (1792 bytes of mailbox RAM each).
    std::vector<std::vector<uint8_t>> Commands;
    // The firmware never completes a command.
    bool Silent = false;
    // The firmware completes without setting status valid.
    bool NoStatusValid = false;
    // Fills the reply (the buffer is the command's mailbox bytes; the
    // handler sets the reply header and data). Unset: every command with a
    // valid checksum is refused, since the fake models none.
    std::function<void(std::vector<uint8_t> &)> Handler;
    // Snapshot of SW_FW_SYNC taken when each command reached the firmware.
    std::vector<uint32_t> SyncAtCommand;

    // Registers that a model of their own serves (an NVM engine): a hook
    // answers true when it took the access; the access is counted and
    // logged either way.
    std::function<bool(uint32_t Offset, uint32_t *Value)> ReadHook;
    std::function<bool(uint32_t Offset, uint32_t Value)> WriteHook;

    // Virtual milliseconds since the device was made.
    uint64_t ElapsedMs() const;

private:
    friend struct TeskFakeAccess;
    uint32_t Read(uint32_t Offset);
    void Write(uint32_t Offset, uint32_t Value);
    void OnCommand(uint32_t Hicr);
    uint64_t NowMs() const;

    TestAdapter m_adapter;
    tesk_hw m_hw;
    int32_t m_initStatus = 0;
    uint32_t m_swsmReg;
    uint32_t m_syncReg;
    bool m_regsmpOnRead;
    uint32_t m_swsm = 0;
    uint32_t m_sync = 0;
    uint64_t m_smbiUntil = 0;
    uint32_t m_heldBits = 0;
    uint64_t m_heldUntil = 0;
    std::map<uint32_t, uint32_t> m_regs;
    std::map<uint32_t, uint32_t> m_reads;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
    size_t m_accesses = 0;
    uint64_t m_start;
};

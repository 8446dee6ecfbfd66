// A command-level fake of a J63 firmware behind the tools' command window
// for the module's NVM-road tests: a J63 adapter record (the module's
// adapter interface hung in a test adapter, the J63 routines in their
// slots), the window's registers (owner word and time stamp, control and
// enable registers, buffer window), and a firmware that answers the
// version, PF-context, resource, capability-list, NVM read,
// write-activate, configuration, package-data, component-table and
// EMP-reset commands from a flat flash and a Shadow RAM the test fills. Every command is logged; busy answers,
// refusals and a reset that never completes are switches. Waits run on the
// virtual clock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "kepadapter.h"
#include "tesk_i.h"
#include "test_adapter.h"

// One command as the fake firmware received it.
struct TeskJ63FakeCommand {
    uint16_t Opcode;
    uint16_t Flags;
    uint16_t DataLength;
    std::array<uint8_t, 16> Params;
    uint32_t Param32(uint32_t Offset) const
    {
        return static_cast<uint32_t>(Params[Offset]) | (static_cast<uint32_t>(Params[Offset + 1]) << 8) |
               (static_cast<uint32_t>(Params[Offset + 2]) << 16) | (static_cast<uint32_t>(Params[Offset + 3]) << 24);
    }
    uint16_t Param16(uint32_t Offset) const
    {
        return static_cast<uint16_t>(Params[Offset] | (Params[Offset + 1] << 8));
    }
    // The 24-bit offset of an NVM read or write.
    uint32_t NvmOffset() const { return Param16(0) | (static_cast<uint32_t>(Params[2]) << 16); }
};

// A 32-byte capability element.
std::array<uint8_t, 32> TeskJ63CapabilityElement(uint16_t Id, uint32_t Number);

class TeskJ63FakeFw {
public:
    // Flash: bytes of the flat NVM (0xFF); ShadowRamWords: the Shadow RAM
    // size the registers announce.
    explicit TeskJ63FakeFw(uint32_t FlashBytes = 0x200000u, uint32_t ShadowRamWords = 0x8000u);
    ~TeskJ63FakeFw();
    TeskJ63FakeFw(const TeskJ63FakeFw &) = delete;
    TeskJ63FakeFw &operator=(const TeskJ63FakeFw &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter.Record(); }
    TESK_ADAPTER_INTERFACE &Interface() { return *m_interface; }
    tesk_hw *Hw() { return &m_interface->Hw; }

    // The flat flash; the Shadow RAM read with the Shadow-RAM flag is the
    // bank at ShadowRamBank of it.
    std::vector<uint8_t> Flash;
    uint32_t ShadowRamBank = 0;
    void PutFlash16(uint32_t Offset, uint16_t Value);
    void PutShadowRamWord(uint32_t Word, uint16_t Value) { PutFlash16(ShadowRamBank + 2u * Word, Value); }
    // Where each banked module type (0x42, 0x44, 0x46) starts in the flash.
    std::map<uint16_t, uint32_t> ModuleBase;

    // Version answer.
    uint8_t ApiMajor = 1;
    uint8_t ApiMinor = 7;
    uint8_t ApiPatch = 0;
    uint8_t FwMajor = 1;
    uint8_t FwMinor = 5;
    // Capability lists.
    std::vector<std::array<uint8_t, 32>> FunctionCaps;
    std::vector<std::array<uint8_t, 32>> DeviceCaps;

    // The next this many NVM reads answer busy (ACI status 12).
    uint32_t BusyReads = 0;
    // Write-activate answers this ACI status (0: success) and response byte.
    uint16_t ActivateStatus = 0;
    uint8_t ActivateResponse = 0;
    // The component-table answer: the response and its code.
    uint8_t ComponentResponse = 0;
    uint8_t ComponentResponseCode = 0;
    // The NVM resource is refused with this ACI status (0: granted).
    uint16_t ResourceStatus = 0;
    // The EMP reset counter grows this many virtual ms after 0x0709; never
    // when EmprNeverCompletes is set.
    uint64_t EmprDelayMs = 1500;
    bool EmprNeverCompletes = false;
    uint64_t EmprSentAtMs = 0;
    uint32_t EmprCounter = 7;

    std::vector<TeskJ63FakeCommand> Commands;
    std::vector<TeskJ63FakeCommand> CommandsOf(uint16_t Opcode) const;
    void ClearCommands() { Commands.clear(); }
    uint64_t NowMs() const;

private:
    friend struct TeskJ63FakeAccess;
    uint32_t Read(uint32_t Offset);
    void Write(uint32_t Offset, uint32_t Value);
    void RunCommand();
    void AnswerRead(TeskJ63FakeCommand &Command, uint16_t *RetVal);

    TestAdapter m_adapter;
    TESK_ADAPTER_INTERFACE *m_interface;
    uint32_t m_shadowRamWords;
    std::map<uint32_t, uint32_t> m_regs;
    std::array<uint32_t, 1024> m_buffer{};
};

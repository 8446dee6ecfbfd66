// The fake J63 adapter of the command-interface tests.
#include "tesk_j63_aci_fake.h"

#include <cstring>

#include "sim_control.h"
#include "tesk_j63_aci.h"
#include "tesk_tools_aci.h"

namespace {
// The register callbacks ignore their adapter handle and reach the fake through this pointer. One
// fake can therefore be alive at a time: a second would take over the accesses of the first, and
// the destructor of either clears the pointer for both.
J63AciFake *g_fake = nullptr;

// Register offsets of one command window. desc and alt each start a run of descriptor words four
// bytes apart, and buffer starts the data area in the same layout.
struct Window {
    uint32_t control;
    uint32_t desc;
    uint32_t alt;
    uint32_t buffer;
};
constexpr Window kDriverWindow = {TESK_J63_HICR, TESK_J63_CMD_DESC_WINDOW, TESK_J63_EVENT_DESC_WINDOW,
                                  TESK_J63_BUFFER_WINDOW};
constexpr Window kToolsWindow = {TESK_TOOLS_ACI_CONTROL, TESK_TOOLS_ACI_DESC_WINDOW, TESK_TOOLS_ACI_ALT_WINDOW,
                                 TESK_TOOLS_ACI_BUFFER_WINDOW};
// The enable bit lives in HICR on the driver window; the tools' window has
// a register of its own.
constexpr uint32_t kControlBits = TESK_J63_HICR_C | TESK_J63_HICR_SV | TESK_J63_HICR_EV;
} // namespace

// Stands outside the unnamed namespace because the friend declaration in the header names a type
// of the global namespace; inside it this would be another type without access to the private Read
// and Write.
struct J63AciFakeAccess {
    static KEP_STATUS Read(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
    {
        *Value = g_fake->Read(Offset);
        return KEP_SUCCESS;
    }
    static KEP_STATUS Write(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
    {
        g_fake->Write(Offset, Value);
        return KEP_SUCCESS;
    }
};

std::vector<uint32_t> J63DescWords(const KEP_ADMINQ_DESCRIPTOR &Desc)
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        words.push_back(tesk_aci_desc_word(&Desc, i));
    }
    return words;
}

J63AciFake::J63AciFake() : m_interface{}
{
    // The virtual clock has to be on before the start time is taken, or ElapsedMs would subtract
    // times of two different clocks.
    SimClockUseVirtual(true);
    m_start = SimClockNow();
    // Set before tesk_init_aci runs, so that a register access from there already finds this fake.
    g_fake = this;
    KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
    record->FunctionTable.ReadMacRegister32 = J63AciFakeAccess::Read;
    record->FunctionTable.WriteMacRegister32 = J63AciFakeAccess::Write;
    record->MacType = KEP_MAC_TYPE_10G_J63;
    record->AdapterInterface = &m_interface;
    m_interface.Hw.back = record;
    m_regs[TESK_J63_HICR] = TESK_J63_HICR_ENABLED;
    m_regs[TESK_TOOLS_ACI_ENABLE] = TESK_TOOLS_ACI_ENABLE_BIT;
    m_regs[TESK_TOOLS_ACI_DESC_WINDOW] = TESK_TOOLS_ACI_OWNER_FREE;
    tesk_init_aci(&m_interface.Hw);
}

J63AciFake::~J63AciFake()
{
    // m_interface is declared after m_adapter and so destroyed before it; the record must not
    // point to it by then.
    m_adapter.Record()->AdapterInterface = nullptr;
    g_fake = nullptr;
    SimClockUseVirtual(false);
}

uint64_t J63AciFake::ElapsedMs() const { return (SimClockNow() - m_start) / 1000000u; }

uint32_t J63AciFake::Reg(uint32_t Offset) const
{
    auto it = m_regs.find(Offset);
    return it != m_regs.end() ? it->second : 0;
}

// A direct change of the register file: it is not logged as a write and starts no command, even on
// a control register.
void J63AciFake::SetReg(uint32_t Offset, uint32_t Value) { m_regs[Offset] = Value; }

std::vector<uint32_t> J63AciFake::WritesTo(uint32_t Offset) const
{
    std::vector<uint32_t> values;
    for (const auto &w : m_writes) {
        if (w.first == Offset) {
            values.push_back(w.second);
        }
    }
    return values;
}

size_t J63AciFake::WritesIn(uint32_t First, uint32_t Bytes) const
{
    size_t count = 0;
    for (const auto &w : m_writes) {
        if (w.first >= First && w.first < First + Bytes) {
            ++count;
        }
    }
    return count;
}

uint32_t J63AciFake::ReadsOf(uint32_t Offset) const
{
    auto it = m_reads.find(Offset);
    return it != m_reads.end() ? it->second : 0;
}

void J63AciFake::ClearLog()
{
    m_writes.clear();
    m_reads.clear();
}

uint32_t J63AciFake::Read(uint32_t Offset)
{
    m_reads[Offset]++;
    if (m_pending) {
        const Window &w = m_pendingTools ? kToolsWindow : kDriverWindow;
        // Only reads of the window's own control register count. With LaterPolls 3 the first two
        // still show C and SV, and the third already returns EV with C clear. A count of 0 fails
        // the guard and leaves the command pending.
        if (Offset == w.control && m_pendingReads > 0 && --m_pendingReads == 0) {
            for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
                m_regs[w.alt + 4 * i] = tesk_aci_desc_word(&m_pendingAnswer, i);
            }
            m_regs[w.control] = (m_regs[w.control] & ~kControlBits) | TESK_J63_HICR_EV;
            m_pending = false;
        }
    }
    return Reg(Offset);
}

void J63AciFake::Write(uint32_t Offset, uint32_t Value)
{
    m_writes.emplace_back(Offset, Value);
    if (Offset == TESK_J63_HICR) {
        // The enable bit is the firmware's.
        m_regs[Offset] = (Value & ~TESK_J63_HICR_ENABLED) | (m_regs[Offset] & TESK_J63_HICR_ENABLED);
        // The command runs to the end of Start inside this write, so the descriptor and buffer
        // words must be in the registers before C is set.
        if ((Value & TESK_J63_HICR_C) != 0) {
            Start(false);
        }
        return;
    }
    m_regs[Offset] = Value;
    if (Offset == TESK_TOOLS_ACI_CONTROL && (Value & TESK_J63_HICR_C) != 0) {
        Start(true);
    }
}

void J63AciFake::Start(bool Tools)
{
    const Window &w = Tools ? kToolsWindow : kDriverWindow;
    J63FakeCommand cmd;
    cmd.Tools = Tools;
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        tesk_aci_set_desc_word(&cmd.Desc, i, Reg(w.desc + 4 * i));
    }
    cmd.Buffer.resize(TESK_ACI_MAX_BUFFER_SIZE);
    // The whole buffer window is taken, whatever length the descriptor gives, so it can still hold
    // bytes that an earlier command or answer left there.
    for (uint32_t i = 0; i < TESK_ACI_MAX_BUFFER_SIZE / 4; ++i) {
        const uint32_t value = Reg(w.buffer + 4 * i);
        std::memcpy(&cmd.Buffer[4 * i], &value, 4);
    }
    Commands.push_back(cmd);
    KEP_ADMINQ_DESCRIPTOR answer = cmd.Desc;
    KepAdminQSetReturnValue(&answer, 0);
    // The handler works on a copy, so the entry in Commands keeps the bytes as they were sent. It
    // must not make the vector smaller, because the loop below reads TESK_ACI_MAX_BUFFER_SIZE
    // bytes from it.
    std::vector<uint8_t> buffer = cmd.Buffer;
    if (Handler) {
        Handler(Commands.back(), answer, buffer);
    }
    // The buffer goes back in every mode, so in Later mode the data is in place before the answer
    // descriptor appears.
    for (uint32_t i = 0; i < TESK_ACI_MAX_BUFFER_SIZE / 4; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, &buffer[4 * i], 4);
        m_regs[w.buffer + 4 * i] = value;
    }
    // The reference stays valid while the loop below adds registers, since inserting into a
    // std::map does not move its elements.
    uint32_t &control = m_regs[w.control];
    switch (Mode) {
    case J63FakeAnswer::Now:
        for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
            // The tools' word 3 is the ownership stamp: the firmware keeps it.
            if (!(Tools && i == TESK_TOOLS_ACI_TIMESTAMP_WORD)) {
                m_regs[w.desc + 4 * i] = tesk_aci_desc_word(&answer, i);
            }
        }
        control = (control & ~kControlBits) | TESK_J63_HICR_SV;
        break;
    case J63FakeAnswer::Later:
        // C stays set to show that the command is still running. The descriptor window keeps the
        // request; the answer waits in m_pendingAnswer until Read has counted down the polls.
        control = (control & ~kControlBits) | TESK_J63_HICR_C | TESK_J63_HICR_SV;
        m_pending = true;
        m_pendingTools = Tools;
        m_pendingAnswer = answer;
        m_pendingReads = LaterPolls;
        break;
    case J63FakeAnswer::Never:
        control |= TESK_J63_HICR_C;
        break;
    case J63FakeAnswer::NoFlags:
        control &= ~kControlBits;
        break;
    }
}

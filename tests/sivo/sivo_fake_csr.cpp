// The fake register file and CSR-mailbox firmware of the road tests.
#include "sivo_fake_csr.h"

#include <cstring>

#include "kepos_memory.h"
#include "sim_control.h"
#include "sivo_i.h"
#include "sivo_osdep.h"

namespace {
// The register slots are plain function pointers and their handles go unused here, so this pointer
// is how they find the fake. The constructor sets it and the destructor clears it, which leaves
// room for one FakeCsrDevice at a time.
FakeCsrDevice *g_device = nullptr;
constexpr uint32_t kWindowDwords = 8;
// Dword 3, bytes 12 to 15 of the descriptor, is not written back with an answer, so the window
// keeps what the tool put there.
constexpr uint32_t kStampDword = 3;
} // namespace

struct FakeCsrAccess {
    static KEP_STATUS Read(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
    {
        *Value = g_device->Reg(Offset);
        return KEP_SUCCESS;
    }
    static KEP_STATUS Write(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
    {
        g_device->m_writes.emplace_back(Offset, Value);
        g_device->m_regs[Offset] = Value;
        // The value is stored before the firmware runs. In the other order the tool's own value
        // would overwrite the response that OnControlWrite leaves in the control register.
        if (Offset == SIVO_CSR_CONTROL) {
            g_device->OnControlWrite(Value);
        }
        return KEP_SUCCESS;
    }
};

FakeCsrDevice::FakeCsrDevice()
{
    // The virtual clock goes on before m_start is taken, so that ElapsedMs subtracts two readings
    // of the same clock.
    SimClockUseVirtual(true);
    m_start = SimClockNow();
    g_device = this;
    KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
    record->FunctionTable.ReadMacRegister32 = FakeCsrAccess::Read;
    record->FunctionTable.WriteMacRegister32 = FakeCsrAccess::Write;
    record->InitFlags = 0x68000020u;
    record->DeviceId = 0x1592;
    record->VendorId = 0x8086;
    m_hw = static_cast<sivo_hw *>(KEP_ALLOCATE(sizeof(sivo_hw)));
    m_hw->adapter = record;
    m_hw->device_id = 0x1592;
    m_hw->vendor_id = 0x8086;
    m_hw->tools_q_mode = 1;
    m_hw->tools_q_in_csr = 1;
    m_hw->adminq_running = 1;
    m_hw->adminq.num_sq_entries = 32;
    m_hw->adminq.num_rq_entries = 32;
    m_hw->adminq.sq_buf_size = 4096;
    m_hw->adminq.rq_buf_size = 4096;
    record->AdapterInterface = m_hw;
    m_regs[SIVO_CSR_ENABLE] = SIVO_CSR_ENABLED;
    m_regs[SIVO_CSR_DESC_WINDOW1] = SIVO_CSR_FREE_MARKER;
}

FakeCsrDevice::~FakeCsrDevice()
{
    // m_adapter is destroyed after this body, so its record must not be left pointing at the freed
    // family record.
    m_adapter.Record()->AdapterInterface = nullptr;
    KEP_FREE(m_hw);
    g_device = nullptr;
    SimClockUseVirtual(false);
}

uint32_t FakeCsrDevice::Reg(uint32_t Offset) const
{
    auto it = m_regs.find(Offset);
    // A register that nobody wrote reads 0, and the lookup adds no entry for it.
    return it != m_regs.end() ? it->second : 0;
}

// Bypasses the write log and OnControlWrite: a test can preset the control register without
// starting a command or showing up in WritesTo.
void FakeCsrDevice::SetReg(uint32_t Offset, uint32_t Value) { m_regs[Offset] = Value; }

std::vector<uint32_t> FakeCsrDevice::WritesTo(uint32_t Offset) const
{
    std::vector<uint32_t> values;
    for (const auto &[offset, value] : m_writes) {
        if (offset == Offset) {
            values.push_back(value);
        }
    }
    return values;
}

uint64_t FakeCsrDevice::ElapsedMs() const { return (SimClockNow() - m_start) / 1000000u; }

void FakeCsrDevice::OnControlWrite(uint32_t Value)
{
    if ((Value & SIVO_CSR_CONTROL_PENDING) == 0) {
        return;
    }
    FakeCommand command = {};
    for (uint32_t n = 0; n < kWindowDwords; n++) {
        uint32_t dword = Reg(SIVO_CSR_DESC_WINDOW1 + 4 * n);
        std::memcpy(command.Desc.Bytes + 4 * n, &dword, 4);
    }
    // The whole mailbox buffer is taken whatever length the command names, so bytes left by an
    // earlier command can follow the new ones.
    command.Buffer.resize(SIVO_CSR_MAX_BUFFER);
    for (uint32_t i = 0; i < SIVO_CSR_MAX_BUFFER; i += 4) {
        uint32_t dword = Reg(SIVO_CSR_BUFFER + i);
        std::memcpy(command.Buffer.data() + i, &dword, 4);
    }
    // Recorded before the fault switches are looked at, so commands left unanswered or answered
    // busy count as well.
    Commands.push_back(command);
    if (Silent) {
        return;
    }
    if (VanishOpcode != 0 && VanishOpcode == KepAdminQGetOpcode(&command.Desc)) {
        m_regs[SIVO_CSR_CONTROL] = 0;
        return;
    }
    KEP_ADMINQ_DESCRIPTOR answer = command.Desc;
    std::vector<uint8_t> buffer = command.Buffer;
    const uint16_t opcode = KepAdminQGetOpcode(&answer);
    // Busy answers come before Handler. With BusyCount 2 and BusyOpcode 0 the next two commands
    // return 12 and the third reaches Handler.
    if (BusyCount != 0 && (BusyOpcode == 0 || BusyOpcode == opcode)) {
        BusyCount--;
        KepAdminQSetReturnValue(&answer, 12);
    } else if (Handler) {
        Handler(answer, buffer);
    } else if (opcode == 0x0001) {
        KepAdminQSetParameter32(&answer, 4, 0x1234);
        KepAdminQSetParameter8(&answer, 9, 1);  // firmware 1.2.3
        KepAdminQSetParameter8(&answer, 10, 2);
        KepAdminQSetParameter8(&answer, 11, 3);
        KepAdminQSetParameter8(&answer, 13, 1); // API 1.7.0
        KepAdminQSetParameter8(&answer, 14, 7);
    }
    if (WrongOpcode != 0) {
        KepAdminQSetOpcode(&answer, WrongOpcode);
    }
    for (uint32_t n = 0; n < kWindowDwords; n++) {
        if (n != kStampDword) {
            uint32_t dword = 0;
            std::memcpy(&dword, answer.Bytes + 4 * n, 4);
            m_regs[SIVO_CSR_DESC_WINDOW1 + 4 * n] = dword;
        }
    }
    for (uint32_t i = 0; i < SIVO_CSR_MAX_BUFFER; i += 4) {
        uint32_t dword = 0;
        std::memcpy(&dword, buffer.data() + i, 4);
        m_regs[SIVO_CSR_BUFFER + i] = dword;
    }
    // The pending bit goes off and the response bit on, while the other bits of the tool's value
    // stay.
    m_regs[SIVO_CSR_CONTROL] = (Value & ~SIVO_CSR_CONTROL_PENDING) | SIVO_CSR_CONTROL_RESPONSE1;
}

/*
 * Serves register accesses of the shared code from memory. The constructor points the adapter's
 * two MAC register slots at free functions, which reach the live object through g_current, so only
 * one object can be in use at a time. A read takes a queued sequence value first and otherwise the
 * stored one, or 0 if nothing was stored. Writes are logged and stored, except that a start
 * written to the Shadow RAM control register completes at once and leaves its word in the data
 * register.
 */
#include "dorv_fake_registers.h"

#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "kepvendorid.h"
#include "sim_control.h"

namespace {
DorvFakeRegisters *g_current = nullptr;

KEP_STATUS ReadSlot(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    return g_current->Read(Offset, Value) ? KEP_SUCCESS : KEP_INVALID_PARAMETER;
}

KEP_STATUS WriteSlot(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    g_current->Write(Offset, Value);
    return KEP_SUCCESS;
}
} // namespace

DorvFakeRegisters::DorvFakeRegisters()
{
    g_current = this;
    SimClockUseVirtual(true);
    m_adapter.Table().ReadMacRegister32 = ReadSlot;
    m_adapter.Table().WriteMacRegister32 = WriteSlot;
    m_hw.back = m_adapter.Handle();
    m_hw.vendor_id = KEP_VENDOR_ID;
    m_hw.device_id = 0x1572;
    m_hw.debug_mask = DORV_DEBUG_ALL;
    m_values[DORV_GLNVM_SRCTL] = DORV_GLNVM_SRCTL_DONE;
}

DorvFakeRegisters::~DorvFakeRegisters()
{
    SimClockUseVirtual(false);
    g_current = nullptr;
}

uint32_t DorvFakeRegisters::Get(uint32_t Offset) const
{
    auto found = m_values.find(Offset);
    return found == m_values.end() ? 0 : found->second;
}

void DorvFakeRegisters::Sequence(uint32_t Offset, std::vector<uint32_t> Values)
{
    m_sequences[Offset] = std::move(Values);
}

uint32_t DorvFakeRegisters::ReadCount(uint32_t Offset) const
{
    auto found = m_readCounts.find(Offset);
    return found == m_readCounts.end() ? 0 : found->second;
}

void DorvFakeRegisters::SetStuck(bool Stuck)
{
    m_stuck = Stuck;
    // The register changes right away, so a poll made before the next start already sees the new
    // state.
    m_values[DORV_GLNVM_SRCTL] = Stuck ? 0 : DORV_GLNVM_SRCTL_DONE;
}

bool DorvFakeRegisters::Read(uint32_t Offset, uint32_t *Value)
{
    m_readCounts[Offset]++;
    auto sequence = m_sequences.find(Offset);
    if (sequence != m_sequences.end() && !sequence->second.empty()) {
        *Value = sequence->second.front();
        // The last value is kept: {0, 1, 1, 0} reads 0, 1, 1 and then 0 from there on.
        if (sequence->second.size() > 1) {
            sequence->second.erase(sequence->second.begin());
        }
        return true;
    }
    *Value = Get(Offset);
    return true;
}

void DorvFakeRegisters::Write(uint32_t Offset, uint32_t Value)
{
    m_writes.emplace_back(Offset, Value);
    if (Offset == DORV_GLNVM_SRCTL && (Value & DORV_GLNVM_SRCTL_START) != 0) {
        uint32_t word = (Value & ~DORV_GLNVM_SRCTL_START) >> DORV_GLNVM_SRCTL_ADDR_SHIFT;
        uint16_t data = word < m_shadowRam.size() ? m_shadowRam[word] : 0xFFFF;
        // The word belongs in the upper half: 0xBEEF is read back as 0xBEEF0000.
        m_values[DORV_GLNVM_SRDATA] = static_cast<uint32_t>(data) << 16;
        m_values[DORV_GLNVM_SRCTL] = m_stuck ? 0 : DORV_GLNVM_SRCTL_DONE;
        return;
    }
    m_values[Offset] = Value;
}

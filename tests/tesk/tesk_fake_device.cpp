// The fake register file and management firmware of the shared-code tests.
#include "tesk_fake_device.h"

#include <cstring>

#include "kepvendorid.h"
#include "sim_control.h"
#include "tesk_api.h"
#include "tesk_host_if.h"
#include "tesk_semaphore.h"

namespace {
TeskFakeDevice *g_device = nullptr;
} // namespace

struct TeskFakeAccess {
    static KEP_STATUS Read(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
    {
        *Value = g_device->Read(Offset);
        return KEP_SUCCESS;
    }
    static KEP_STATUS Write(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
    {
        g_device->Write(Offset, Value);
        return KEP_SUCCESS;
    }
};

TeskFakeDevice::TeskFakeDevice(uint16_t DeviceId, uint8_t LanId) : m_hw{}
{
    SimClockUseVirtual(true);
    m_start = SimClockNow();
    g_device = this;
    KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
    record->FunctionTable.ReadMacRegister32 = TeskFakeAccess::Read;
    record->FunctionTable.WriteMacRegister32 = TeskFakeAccess::Write;
    record->VendorId = KEP_VENDOR_ID;
    record->DeviceId = DeviceId;
    const tesk_mac_type type = static_cast<tesk_mac_type>(tesk_mac_type_for_device_id(KEP_VENDOR_ID, DeviceId));
    const tesk_reg_values *values = tesk_reg_values_for_mac_type(type);
    m_swsmReg = values->swsm;
    m_syncReg = values->sw_fw_sync;
    m_regsmpOnRead = type >= tesk_mac_J46;
    m_regs[TESK_HICR] = TESK_HOST_EN;
    m_hw.back = record;
    m_hw.vendor_id = KEP_VENDOR_ID;
    m_hw.device_id = DeviceId;
    m_hw.bus.lan_id = LanId;
    m_hw.bus.func = LanId;
    m_initStatus = tesk_init_shared_code(&m_hw);
}

TeskFakeDevice::~TeskFakeDevice()
{
    g_device = nullptr;
    SimClockUseVirtual(false);
}

uint64_t TeskFakeDevice::NowMs() const { return SimClockNow() / 1000000u; }
uint64_t TeskFakeDevice::ElapsedMs() const { return (SimClockNow() - m_start) / 1000000u; }

uint32_t TeskFakeDevice::Reg(uint32_t Offset) const
{
    if (Offset == m_swsmReg) {
        return m_swsm;
    }
    if (Offset == m_syncReg) {
        return m_sync;
    }
    auto it = m_regs.find(Offset);
    return it != m_regs.end() ? it->second : 0;
}

void TeskFakeDevice::SetReg(uint32_t Offset, uint32_t Value)
{
    if (Offset == m_swsmReg) {
        m_swsm = Value;
    } else if (Offset == m_syncReg) {
        m_sync = Value;
    } else {
        m_regs[Offset] = Value;
    }
}

uint32_t TeskFakeDevice::ReadsOf(uint32_t Offset) const
{
    auto it = m_reads.find(Offset);
    return it != m_reads.end() ? it->second : 0;
}

std::vector<uint32_t> TeskFakeDevice::WritesTo(uint32_t Offset) const
{
    std::vector<uint32_t> values;
    for (const auto &[offset, value] : m_writes) {
        if (offset == Offset) {
            values.push_back(value);
        }
    }
    return values;
}

void TeskFakeDevice::HoldSmbi(uint64_t Ms) { m_smbiUntil = Ms == kHoldForever ? kHoldForever : NowMs() + Ms; }

void TeskFakeDevice::HoldSyncBits(uint32_t Bits, uint64_t Ms)
{
    m_heldBits = Bits;
    m_heldUntil = Ms == kHoldForever ? kHoldForever : NowMs() + Ms;
    m_sync |= Bits;
}

uint32_t TeskFakeDevice::Read(uint32_t Offset)
{
    m_accesses++;
    m_reads[Offset]++;
    uint32_t hooked = 0;
    if (ReadHook && ReadHook(Offset, &hooked)) {
        return hooked;
    }
    if (Offset == m_swsmReg) {
        if (m_smbiUntil != 0 && (m_smbiUntil == kHoldForever || NowMs() < m_smbiUntil)) {
            return m_swsm | TESK_SWSM_SMBI;
        }
        m_smbiUntil = 0;
        const uint32_t value = m_swsm;
        m_swsm |= TESK_SWSM_SMBI; // taken by the read that finds it clear
        return value;
    }
    if (Offset == m_syncReg) {
        if (m_heldBits != 0 && m_heldUntil != kHoldForever && NowMs() >= m_heldUntil) {
            m_sync &= ~m_heldBits;
            m_heldBits = 0;
        }
        uint32_t value = m_sync;
        if (HoldRegsmp) {
            value |= TESK_SWFW_REGSMP;
        } else if (m_regsmpOnRead) {
            m_sync |= TESK_SWFW_REGSMP;
        }
        return value;
    }
    return Reg(Offset);
}

void TeskFakeDevice::Write(uint32_t Offset, uint32_t Value)
{
    m_accesses++;
    m_writes.emplace_back(Offset, Value);
    if (WriteHook && WriteHook(Offset, Value)) {
        return;
    }
    if (Offset == m_swsmReg) {
        m_swsm = RefuseSwesmbi ? (Value & ~TESK_SWSM_SWESMBI) : Value;
        return;
    }
    if (Offset == m_syncReg) {
        m_sync = Value;
        m_heldBits &= Value; // bits written clear are no longer held
        return;
    }
    m_regs[Offset] = Value;
    if (Offset == TESK_HICR && (Value & TESK_HICR_C) != 0) {
        OnCommand(Value);
    }
}

void TeskFakeDevice::OnCommand(uint32_t Hicr)
{
    std::vector<uint8_t> bytes(TESK_HI_MAX_BLOCK_BYTE_LENGTH);
    for (uint32_t i = 0; i < TESK_HI_MAX_BLOCK_BYTE_LENGTH; i += 4) {
        const uint32_t dword = Reg(TESK_FLEX_MNG + i);
        std::memcpy(bytes.data() + i, &dword, 4);
    }
    Commands.push_back(bytes);
    SyncAtCommand.push_back(m_sync);
    if (Silent) {
        return;
    }
    const uint32_t covered = 4u + bytes[1];
    const bool checksum_ok = bytes[3] == TESK_HI_CHECKSUM_NONE || tesk_calculate_checksum(bytes.data(), covered) == 0;
    if (!checksum_ok || !Handler) {
        bytes[1] = 0;
        bytes[2] = kFakeFwStatusFailed;
    } else {
        Handler(bytes);
    }
    for (uint32_t i = 0; i < TESK_HI_MAX_BLOCK_BYTE_LENGTH; i += 4) {
        uint32_t dword = 0;
        std::memcpy(&dword, bytes.data() + i, 4);
        m_regs[TESK_FLEX_MNG + i] = dword;
    }
    uint32_t done = Hicr & ~TESK_HICR_C;
    if (!NoStatusValid) {
        done |= TESK_HICR_SV;
    }
    m_regs[TESK_HICR] = done;
}

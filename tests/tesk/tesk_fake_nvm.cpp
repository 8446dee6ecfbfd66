// The fake SPI EEPROM and EERD/EEWR engines of the shared-code tests. The
// register bits are this EEPROM's own reading of the hardware, written out
// here rather than taken from the code under test.
#include "tesk_fake_nvm.h"

#include "sim_control.h"
#include "tesk_api.h"

namespace {
constexpr uint32_t kEec = 0x10010;
constexpr uint32_t kEerd = 0x10014;
constexpr uint32_t kEewr = 0x10018;

constexpr uint32_t kSk = 0x1, kCs = 0x2, kDi = 0x4, kDo = 0x8, kReq = 0x40, kGnt = 0x80, kPres = 0x100,
                   kAddrSize = 0x400, kSizeMask = 0x7800;
constexpr uint32_t kHardwareBits = kDo | kGnt | kPres | kAddrSize | kSizeMask;
constexpr uint32_t kStart = 0x1, kDone = 0x2;

constexpr uint8_t kRead = 0x03, kWrite = 0x02, kWren = 0x06, kRdsr = 0x05, kA8 = 0x08;

bool IsRead(uint8_t Opcode) { return (Opcode & ~kA8) == kRead; }
bool IsWrite(uint8_t Opcode) { return (Opcode & ~kA8) == kWrite; }
} // namespace

TeskFakeNvm::TeskFakeNvm(TeskFakeDevice &Device, const Config &Cfg)
    : m_device(Device), m_cfg(Cfg), m_eecReg(kEec), m_bytes(Cfg.Words * 2u, 0xFF), m_eewr(kDone)
{
    m_device.ReadHook = [this](uint32_t Offset, uint32_t *Value) { return OnRead(Offset, Value); };
    m_device.WriteHook = [this](uint32_t Offset, uint32_t Value) { return OnWrite(Offset, Value); };
}

TeskFakeNvm::~TeskFakeNvm()
{
    m_device.ReadHook = nullptr;
    m_device.WriteHook = nullptr;
}

uint16_t TeskFakeNvm::Word(uint32_t Index) const
{
    const uint32_t i = Index % m_cfg.Words;
    return static_cast<uint16_t>(m_bytes[2 * i] | (m_bytes[2 * i + 1] << 8));
}

void TeskFakeNvm::SetWord(uint32_t Index, uint16_t Value)
{
    const uint32_t i = Index % m_cfg.Words;
    m_bytes[2 * i] = static_cast<uint8_t>(Value & 0xFF);
    m_bytes[2 * i + 1] = static_cast<uint8_t>(Value >> 8);
}

void TeskFakeNvm::SetWords(uint32_t Start, const std::vector<uint16_t> &Values)
{
    for (size_t i = 0; i < Values.size(); i++) {
        SetWord(Start + static_cast<uint32_t>(i), Values[i]);
    }
}

std::vector<uint16_t> TeskFakeNvm::Words(uint32_t Start, uint32_t Count) const
{
    std::vector<uint16_t> values;
    for (uint32_t i = 0; i < Count; i++) {
        values.push_back(Word(Start + i));
    }
    return values;
}

namespace {
// The commands whose opcode passes the test, in the order they came.
std::vector<TeskSpiCommand> CommandsWhere(const std::vector<TeskSpiCommand> &Commands, bool (*Keep)(uint8_t))
{
    std::vector<TeskSpiCommand> found;
    for (const TeskSpiCommand &c : Commands) {
        if (Keep(c.Opcode)) {
            found.push_back(c);
        }
    }
    return found;
}
} // namespace

std::vector<TeskSpiCommand> TeskFakeNvm::ReadCommands() const { return CommandsWhere(Commands, IsRead); }

std::vector<TeskSpiCommand> TeskFakeNvm::WriteCommands() const { return CommandsWhere(Commands, IsWrite); }

bool TeskFakeNvm::Busy() const { return m_busyUntilNs != 0 && SimClockNow() < m_busyUntilNs; }

uint8_t TeskFakeNvm::Byte(uint32_t Address) const { return m_bytes[Address % m_bytes.size()]; }

bool TeskFakeNvm::OnRead(uint32_t Offset, uint32_t *Value)
{
    if (Offset == m_eecReg) {
        uint32_t eec = m_eec & ~kHardwareBits;
        if (m_cfg.Present) {
            eec |= kPres;
        }
        if (m_cfg.Addr16) {
            eec |= kAddrSize;
        }
        eec |= (m_cfg.SizeExponent << 11) & kSizeMask;
        if ((m_eec & kReq) != 0 && !RefuseGrant) {
            eec |= kGnt;
        }
        if (m_do) {
            eec |= kDo;
        }
        *Value = eec;
        return true;
    }
    if (Offset == kEerd) {
        *Value = m_eerd;
        return true;
    }
    if (Offset == kEewr) {
        *Value = m_eewr;
        return true;
    }
    return false;
}

bool TeskFakeNvm::OnWrite(uint32_t Offset, uint32_t Value)
{
    if (Offset == m_eecReg) {
        OnEec(Value);
        return true;
    }
    if (Offset == kEerd) {
        if ((Value & kStart) == 0) {
            return true;
        }
        if (m_eerdDone >= EerdCompletions) {
            m_eerd = Value & ~(kStart | kDone);
            return true;
        }
        m_eerdDone++;
        const uint32_t word = (Value >> 2) & 0xFFFF;
        m_eerd = (static_cast<uint32_t>(Word(word)) << 16) | (Value & 0xFFFC) | kDone;
        return true;
    }
    if (Offset == kEewr) {
        if ((Value & kStart) == 0) {
            return true;
        }
        if (m_eewrDone >= EewrCompletions) {
            m_eewr = 0;
            return true;
        }
        m_eewrDone++;
        SetWord((Value >> 2) & 0xFFFF, static_cast<uint16_t>(Value >> 16));
        m_eewr = kDone;
        return true;
    }
    return false;
}

void TeskFakeNvm::OnEec(uint32_t Value)
{
    const bool was_deselected = (m_eec & kCs) != 0;
    const bool clock_was_high = (m_eec & kSk) != 0;
    m_eec = Value & ~kHardwareBits;
    const bool deselected = (Value & kCs) != 0;
    if (!was_deselected && deselected) {
        EndCommand();
        return;
    }
    if (was_deselected && !deselected) {
        EndCommand();
    }
    if (!clock_was_high && (Value & kSk) != 0 && !deselected) {
        if ((m_eec & kReq) == 0 || RefuseGrant) {
            Violations++;
            return;
        }
        RisingEdge((Value & kDi) != 0);
    }
}

void TeskFakeNvm::EndCommand()
{
    if (m_inCommand) {
        if (m_phase == Phase::WriteData && !m_pending.empty()) {
            for (const auto &[address, value] : m_pending) {
                m_bytes[address % m_bytes.size()] = value;
            }
            m_wel = false;
            m_busyUntilNs = AlwaysBusy ? UINT64_MAX : SimClockNow() + WriteCycleUs * 1000u;
        }
        Commands.push_back(m_cmd);
    }
    m_phase = Phase::Opcode;
    m_shift = 0;
    m_bits = 0;
    m_inCommand = false;
    m_pending.clear();
    m_do = false;
}

void TeskFakeNvm::RisingEdge(bool Di)
{
    switch (m_phase) {
    case Phase::Opcode: {
        m_shift = (m_shift << 1) | (Di ? 1u : 0u);
        if (++m_bits < 8) {
            return;
        }
        const uint8_t opcode = static_cast<uint8_t>(m_shift);
        m_cmd = TeskSpiCommand{opcode, 0, 0};
        m_inCommand = true;
        m_shift = 0;
        m_bits = 0;
        m_phase = Phase::Ignore;
        const bool busy = Busy();
        if (busy && opcode != kRdsr) {
            Violations++;
            return;
        }
        if (opcode == kWren) {
            m_wel = true;
        } else if (opcode == kRdsr) {
            m_outByte = (busy ? 0x01u : 0u) | (m_wel ? 0x02u : 0u);
            if (busy) {
                BusyStatusReads++;
            }
            m_phase = Phase::Status;
        } else if (IsRead(opcode) || IsWrite(opcode)) {
            if (((opcode & kA8) != 0 && m_cfg.Addr16) || (IsWrite(opcode) && !m_wel)) {
                Violations++;
                return;
            }
            m_phase = Phase::Address;
        } else {
            Violations++;
        }
        return;
    }
    case Phase::Address: {
        m_shift = (m_shift << 1) | (Di ? 1u : 0u);
        const uint32_t address_bits = m_cfg.Addr16 ? 16u : 8u;
        if (++m_bits < address_bits) {
            return;
        }
        uint32_t address = m_shift;
        if (!m_cfg.Addr16 && (m_cmd.Opcode & kA8) != 0) {
            address |= 0x100;
        }
        m_cmd.ByteAddress = address;
        m_shift = 0;
        m_bits = 0;
        m_phase = IsRead(m_cmd.Opcode) ? Phase::ReadData : Phase::WriteData;
        return;
    }
    case Phase::ReadData: {
        const uint32_t address = m_cmd.ByteAddress + m_cmd.DataBytes;
        m_do = ((Byte(address) >> (7 - m_bits)) & 1u) != 0;
        if (++m_bits == 8) {
            m_bits = 0;
            m_cmd.DataBytes++;
        }
        return;
    }
    case Phase::Status:
        m_do = ((m_outByte >> (7 - m_bits)) & 1u) != 0;
        if (++m_bits == 8) {
            m_bits = 0;
            m_cmd.DataBytes++;
        }
        return;
    case Phase::WriteData: {
        m_shift = (m_shift << 1) | (Di ? 1u : 0u);
        if (++m_bits < 8) {
            return;
        }
        const uint32_t page_bytes = m_cfg.PageWords * 2u;
        const uint32_t base = m_cmd.ByteAddress - m_cmd.ByteAddress % page_bytes;
        const uint32_t address = base + (m_cmd.ByteAddress % page_bytes + m_cmd.DataBytes) % page_bytes;
        m_pending.emplace_back(address, static_cast<uint8_t>(m_shift));
        m_cmd.DataBytes++;
        m_shift = 0;
        m_bits = 0;
        return;
    }
    case Phase::Ignore:
        return;
    }
}

TeskNvmRig::TeskNvmRig(const TeskFakeNvm::Config &Cfg, uint16_t DeviceId) : Device(DeviceId), Nvm(Device, Cfg)
{
    (void)tesk_init_shared_code(Device.Hw());
}

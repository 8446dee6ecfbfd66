// The fake shadow RAM: register writes reach the fake device first (so its
// traffic counts hold), then EERD, EEWR and EEC get their side effects;
// host-interface commands arrive through the device's handler.
#include "tesk_fake_shadow_ram.h"

#include "tesk_J46.h"
#include "tesk_J47_eeprom.h"
#include "tesk_eeprom.h"
#include "tesk_host_if.h"

namespace {
TeskFakeShadowRam *g_ram = nullptr;
// The address bits of EERD and EEWR.
constexpr uint32_t kWordAddressMask = 0x3FFF;

uint32_t BigEndian32(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t BigEndian16(const std::vector<uint8_t> &b, size_t at)
{
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
} // namespace

struct TeskFakeShadowRamAccess {
    static KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
    {
        const KEP_STATUS status = g_ram->m_write(Handle, Offset, Value);
        g_ram->OnWrite(Offset, Value);
        return status;
    }
};

TeskFakeShadowRam::TeskFakeShadowRam(TeskFakeDevice &Device, size_t WordCount)
    : Words(WordCount, 0), m_device(Device), m_record(Device.Hw()->back)
{
    g_ram = this;
    m_write = m_record->FunctionTable.WriteMacRegister32;
    m_record->FunctionTable.WriteMacRegister32 = TeskFakeShadowRamAccess::Write;
    m_device.SetReg(TESK_EEWR, TESK_EEPROM_RW_REG_DONE);
    m_device.SetReg(m_device.Hw()->reg_values->eec, TESK_EEC_FLUDONE);
    m_device.Handler = [this](std::vector<uint8_t> &bytes) { OnHostCommand(bytes); };
}

TeskFakeShadowRam::~TeskFakeShadowRam()
{
    m_record->FunctionTable.WriteMacRegister32 = m_write;
    m_device.Handler = nullptr;
    g_ram = nullptr;
}

void TeskFakeShadowRam::FillCounting(uint16_t First)
{
    for (size_t i = 0; i < Words.size(); i++) {
        Words[i] = static_cast<uint16_t>(First + i);
    }
}

void TeskFakeShadowRam::OnWrite(uint32_t Offset, uint32_t Value)
{
    if (Offset == TESK_EERD && (Value & TESK_EEPROM_RW_REG_START) != 0) {
        SyncAtWordAccess.push_back(m_device.Sync());
        const uint32_t word = (Value >> TESK_EEPROM_RW_ADDR_SHIFT) & kWordAddressMask;
        const uint16_t data = word < Words.size() ? Words[word] : 0xFFFF;
        m_device.SetReg(TESK_EERD, (uint32_t{data} << TESK_EEPROM_RW_REG_DATA_SHIFT) |
                                       (EerdStuck ? 0 : TESK_EEPROM_RW_REG_DONE));
    } else if (Offset == TESK_EEWR && (Value & TESK_EEPROM_RW_REG_START) != 0) {
        SyncAtWordAccess.push_back(m_device.Sync());
        const uint32_t word = (Value >> TESK_EEPROM_RW_ADDR_SHIFT) & kWordAddressMask;
        if (word < Words.size()) {
            Words[word] = static_cast<uint16_t>(Value >> TESK_EEPROM_RW_REG_DATA_SHIFT);
        }
        m_device.SetReg(TESK_EEWR, Value | TESK_EEPROM_RW_REG_DONE);
    } else if (Offset == m_device.Hw()->reg_values->eec && (Value & TESK_EEC_FLUP) != 0) {
        FlashUpdates++;
        const uint32_t eec = Value & ~TESK_EEC_FLUP;
        m_device.SetReg(Offset, FlashStuck ? (eec & ~TESK_EEC_FLUDONE) : (eec | TESK_EEC_FLUDONE));
    }
}

void TeskFakeShadowRam::OnHostCommand(std::vector<uint8_t> &Bytes)
{
    const HostCommand command = {Bytes[TESK_HI_HDR_CMD], BigEndian32(Bytes, TESK_HI_SHADOW_RAM_ADDR_BYTE),
                                 BigEndian16(Bytes, TESK_HI_SHADOW_RAM_LENGTH_BYTE)};
    HostCommands.push_back(command);
    Bytes[TESK_HI_HDR_BUF_LEN] = 0;
    Bytes[TESK_HI_HDR_STATUS] = TESK_HI_STATUS_SUCCESS;
    const size_t first = command.ByteAddress / 2;
    const size_t count = command.ByteLength / 2;
    switch (command.Code) {
    case TESK_HI_CMD_SHADOW_RAM_READ:
        if (first + count > Words.size() || 12 + 2 * count > Bytes.size()) {
            Bytes[TESK_HI_HDR_STATUS] = kFakeFwStatusFailed;
            break;
        }
        for (size_t i = 0; i < count; i++) {
            Bytes[12 + 2 * i] = static_cast<uint8_t>(Words[first + i] & 0xFF);
            Bytes[13 + 2 * i] = static_cast<uint8_t>(Words[first + i] >> 8);
        }
        break;
    case TESK_HI_CMD_SHADOW_RAM_WRITE:
        WritesSeen++;
        if (WritesSeen >= WriteReplyFromNth && WriteReplyStatus != TESK_HI_STATUS_SUCCESS) {
            Bytes[TESK_HI_HDR_STATUS] = WriteReplyStatus;
            break;
        }
        if (first >= Words.size()) {
            Bytes[TESK_HI_HDR_STATUS] = kFakeFwStatusFailed;
            break;
        }
        Words[first] = static_cast<uint16_t>(Bytes[TESK_HI_SHADOW_RAM_DATA_BYTE] |
                                             (Bytes[TESK_HI_SHADOW_RAM_DATA_BYTE + 1] << 8));
        break;
    case TESK_HI_CMD_SHADOW_RAM_FLUSH:
        Flushes++;
        break;
    default:
        Bytes[TESK_HI_HDR_STATUS] = kFakeFwStatusFailed;
        break;
    }
}

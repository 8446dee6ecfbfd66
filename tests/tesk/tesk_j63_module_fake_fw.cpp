// The command-level fake J63 firmware of the module's NVM-road tests.
#include "tesk_j63_module_fake_fw.h"

#include <algorithm>
#include <cstring>

#include "kepfunctiontable.h"
#include "kepvendorid.h"
#include "sim_control.h"
#include "tesk_api.h"
#include "tesk_j63_flash.h"

namespace {

TeskJ63FakeFw *g_fw = nullptr;

// The fake's own reading of the tools' window.
constexpr uint32_t kDescWindow = 0x82000u;
constexpr uint32_t kDescWords = 8u;
constexpr uint32_t kControl = 0x82040u;
constexpr uint32_t kEnable = 0x82044u;
constexpr uint32_t kBufferWindow = 0x81000u;
constexpr uint32_t kBufferWords = 1024u;
constexpr uint32_t kControlBusy = 0x2u;
constexpr uint32_t kControlAnswered = 0x4u;
constexpr uint32_t kControlAlternate = 0x8u;
// Other registers the module reads.
constexpr uint32_t kDriverHicr = 0x82048u;
constexpr uint32_t kNvmStatus = 0xB6100u;
constexpr uint32_t kNvmAccess = 0xB6108u;
constexpr uint32_t kNvmAccessEnabled = 0x40u;
constexpr uint32_t kEmprCounter = 0x83100u;
// Answers.
constexpr uint16_t kBusy = 12u;
constexpr uint16_t kNotSupported = 17u;
constexpr uint16_t kInvalid = 14u;
constexpr uint16_t kBufferFlag = 0x1000u;
constexpr uint8_t kFlashOnly = 0x80u;

uint32_t ShadowRamSizeBits(uint32_t Words)
{
    uint32_t n = 0;
    while ((512u << n) < Words && n < 7u) {
        ++n;
    }
    return n << 5;
}

} // namespace

struct TeskJ63FakeAccess {
    static KEP_STATUS Read(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
    {
        *Value = g_fw->Read(Offset);
        return KEP_SUCCESS;
    }
    static KEP_STATUS Write(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
    {
        g_fw->Write(Offset, Value);
        return KEP_SUCCESS;
    }
    static KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE, uint32_t *Words)
    {
        *Words = g_fw->m_shadowRamWords;
        return KEP_SUCCESS;
    }
    static KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
    {
        *Size = static_cast<uint32_t>(g_fw->Flash.size());
        return KEP_SUCCESS;
    }
};

std::array<uint8_t, 32> TeskJ63CapabilityElement(uint16_t Id, uint32_t Number)
{
    std::array<uint8_t, 32> element{};
    element[0] = static_cast<uint8_t>(Id);
    element[1] = static_cast<uint8_t>(Id >> 8);
    for (uint32_t i = 0; i < 4; ++i) {
        element[4 + i] = static_cast<uint8_t>(Number >> (8 * i));
    }
    return element;
}

TeskJ63FakeFw::TeskJ63FakeFw(uint32_t FlashBytes, uint32_t ShadowRamWords)
    : Flash(FlashBytes, 0xFF), m_interface(new TESK_ADAPTER_INTERFACE{}), m_shadowRamWords(ShadowRamWords)
{
    SimClockUseVirtual(true);
    g_fw = this;
    KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
    record->Marker = _KepGetAdapterMarker(record);
    record->MacType = KEP_MAC_TYPE_10G_J63;
    record->VendorId = KEP_VENDOR_ID;
    record->DeviceId = 0x57AE;
    record->AdapterInterface = m_interface;
    tesk_hw *hw = &m_interface->Hw;
    hw->back = record;
    hw->vendor_id = KEP_VENDOR_ID;
    hw->device_id = record->DeviceId;
    (void)tesk_init_shared_code(hw);
    hw->tools_aci_mode = true;
    hw->eeprom.type = 2;
    hw->eeprom.word_size = static_cast<uint16_t>(ShadowRamWords);
    m_regs[kEnable] = 1;
    m_regs[kDriverHicr] = 1;
    m_regs[kNvmAccess] = kNvmAccessEnabled;
    m_regs[kNvmStatus] = ShadowRamSizeBits(ShadowRamWords);
    m_regs[kDescWindow] = 0xFFFFFFFFu;

    KEP_ADAPTER_FUNCTION_TABLE &t = record->FunctionTable;
    t.ReadMacRegister32 = TeskJ63FakeAccess::Read;
    t.WriteMacRegister32 = TeskJ63FakeAccess::Write;
    t.GetEepromSize = TeskJ63FakeAccess::EepromSize;
    t.GetFlashSize = TeskJ63FakeAccess::FlashSize;
    t.ReadEeprom16 = _KepJ63ReadShadowRam16;
    t.ReadEepromBuffer16 = _KepJ63ReadShadowRamBuffer16;
    t.ReadFlash8 = _KepJ63ReadFlash8;
    t.ReadFlash16 = _KepJ63ReadFlash16;
    t.ReadFlash32 = _KepJ63ReadFlash32;
    t.ReadFlashBuffer = _KepJ63ReadFlashBuffer;
    t.ReadFlashModule = _KepJ63ReadFlashModule;
    t.ReadFlashImage = _KepJ63ReadFlashImageByPages;
    t.IsFlashModuleSupported = _KepJ63IsFlashModuleSupported;
    t.GetFlashModulePointerOffset = _KepJ63GetFlashModulePointerOffset;
    t.GetFlashModuleSize = _KepJ63GetFlashModuleSize;
    t.GetFlashModuleOffset = _KepJ63GetFlashModuleOffset;
    t.GetFlashModuleSizeFromBuffer = _KepJ63GetFlashModuleSizeFromBuffer;
    t.GetModuleFromComboImage = _KepJ63GetModuleFromComboImage;
    t.AcquireFlashOwnership = _KepJ63AcquireFlashOwnership;
    t.ReleaseFlashOwnership = _KepJ63ReleaseFlashOwnership;
    t.WriteActivate = _KepJ63WriteActivate;
    t.ActivateNewFirmware = _KepJ63ActivateNewFirmware;
    t.GetFlashMode = _KepJ63GetFlashMode;
    t.GetNvmVersionString = _KepJ63GetNvmVersionString;
    t.ReadETrackId = _KepJ63ReadETrackId;
    t.ReadPartNumberString = _KepJ63ReadPartNumberString;
    t.GetNetlistVersion = _KepJ63GetNetlistVersion;
    t.FindPfaSubmoduleOffset = _KepJ63FindPfaSubmoduleOffset;
    t.GetPfaSubmoduleSize = _KepJ63GetPfaSubmoduleSize;
    t.ReadMacAddressFromEeprom = _KepJ63ReadMacAddressFromEeprom;
    t.ReadMacAddressFromEepromByIndex = _KepJ63ReadMacAddressByIndex;
}

TeskJ63FakeFw::~TeskJ63FakeFw()
{
    m_adapter.Record()->AdapterInterface = nullptr;
    delete m_interface;
    g_fw = nullptr;
    SimClockUseVirtual(false);
}

uint64_t TeskJ63FakeFw::NowMs() const { return SimClockNow() / 1000000u; }

void TeskJ63FakeFw::PutFlash16(uint32_t Offset, uint16_t Value)
{
    Flash.at(Offset) = static_cast<uint8_t>(Value);
    Flash.at(Offset + 1u) = static_cast<uint8_t>(Value >> 8);
}

std::vector<TeskJ63FakeCommand> TeskJ63FakeFw::CommandsOf(uint16_t Opcode) const
{
    std::vector<TeskJ63FakeCommand> out;
    std::copy_if(Commands.begin(), Commands.end(), std::back_inserter(out),
                 [Opcode](const TeskJ63FakeCommand &c) { return c.Opcode == Opcode; });
    return out;
}

uint32_t TeskJ63FakeFw::Read(uint32_t Offset)
{
    if (Offset >= kBufferWindow && Offset < kBufferWindow + 4u * kBufferWords) {
        return m_buffer[(Offset - kBufferWindow) / 4u];
    }
    if (Offset == kEmprCounter && EmprSentAtMs != 0 && !EmprNeverCompletes &&
        NowMs() >= EmprSentAtMs + EmprDelayMs) {
        EmprSentAtMs = 0;
        ++EmprCounter;
    }
    if (Offset == kEmprCounter) {
        return EmprCounter;
    }
    auto it = m_regs.find(Offset);
    return it != m_regs.end() ? it->second : 0;
}

void TeskJ63FakeFw::Write(uint32_t Offset, uint32_t Value)
{
    if (Offset >= kBufferWindow && Offset < kBufferWindow + 4u * kBufferWords) {
        m_buffer[(Offset - kBufferWindow) / 4u] = Value;
        return;
    }
    m_regs[Offset] = Value;
    if (Offset == kControl && (Value & kControlBusy) != 0) {
        RunCommand();
    }
}

void TeskJ63FakeFw::AnswerRead(TeskJ63FakeCommand &Command, uint16_t *RetVal)
{
    if (BusyReads > 0) {
        --BusyReads;
        *RetVal = kBusy;
        return;
    }
    const uint32_t offset = Command.NvmOffset();
    const uint16_t module = Command.Param16(4);
    const uint16_t length = Command.Param16(6);
    uint64_t start = offset;
    if (module == 0 && (Command.Params[3] & kFlashOnly) == 0 && offset < 2u * m_shadowRamWords) {
        // A Shadow RAM read.
        if (offset + length > 2u * m_shadowRamWords) {
            *RetVal = kInvalid;
            return;
        }
        start = ShadowRamBank + offset;
    } else if (module != 0) {
        auto base = ModuleBase.find(module);
        if (base == ModuleBase.end()) {
            *RetVal = kInvalid;
            return;
        }
        start = base->second + offset;
    }
    if (start + length > Flash.size() || length > 4u * kBufferWords) {
        *RetVal = kInvalid;
        return;
    }
    std::vector<uint8_t> bytes(4u * kBufferWords, 0xFF);
    std::memcpy(bytes.data(), Flash.data() + start, length);
    std::memcpy(m_buffer.data(), bytes.data(), bytes.size());
}

void TeskJ63FakeFw::RunCommand()
{
    uint32_t words[kDescWords];
    for (uint32_t i = 0; i < kDescWords; ++i) {
        words[i] = m_regs[kDescWindow + 4u * i];
    }
    TeskJ63FakeCommand command{};
    command.Flags = static_cast<uint16_t>(words[0]);
    command.Opcode = static_cast<uint16_t>(words[0] >> 16);
    command.DataLength = static_cast<uint16_t>(words[1]);
    for (uint32_t i = 0; i < 16u; ++i) {
        command.Params[i] = static_cast<uint8_t>(words[4 + i / 4u] >> (8u * (i % 4u)));
    }
    uint16_t retval = 0;
    std::array<uint8_t, 16> answer = command.Params;
    auto put32 = [&answer](uint32_t At, uint32_t Value) {
        for (uint32_t i = 0; i < 4; ++i) {
            answer[At + i] = static_cast<uint8_t>(Value >> (8 * i));
        }
    };
    switch (command.Opcode) {
    case 0x0001:
        answer[8] = 0;
        answer[9] = FwMajor;
        answer[10] = FwMinor;
        answer[11] = 0;
        answer[12] = 0;
        answer[13] = ApiMajor;
        answer[14] = ApiMinor;
        answer[15] = ApiPatch;
        break;
    case 0x0004:
    case 0x0009:
    case 0x0704:
    case 0x0705:
        break;
    case 0x0008:
        retval = ResourceStatus;
        put32(4, ResourceStatus == 0 ? 360000u : 0u);
        break;
    case 0x000A:
    case 0x000B: {
        const auto &list = command.Opcode == 0x000A ? FunctionCaps : DeviceCaps;
        std::vector<uint8_t> bytes(4u * kBufferWords, 0);
        for (size_t i = 0; i < list.size() && i < 128u; ++i) {
            std::memcpy(bytes.data() + 32u * i, list[i].data(), 32u);
        }
        std::memcpy(m_buffer.data(), bytes.data(), bytes.size());
        put32(4, static_cast<uint32_t>(list.size()));
        break;
    }
    case 0x0701:
        AnswerRead(command, &retval);
        break;
    case 0x0707:
        retval = ActivateStatus;
        answer[3] = ActivateResponse;
        break;
    case 0x0709:
        EmprSentAtMs = std::max<uint64_t>(NowMs(), 1u);
        break;
    case 0x070A:
        break;
    case 0x070B:
        answer[0] = ComponentResponse;
        answer[1] = ComponentResponseCode;
        break;
    default:
        retval = kNotSupported;
        break;
    }
    Commands.push_back(command);
    m_regs[kDescWindow] = static_cast<uint32_t>(command.Flags | kBufferFlag) | (static_cast<uint32_t>(command.Opcode) << 16);
    m_regs[kDescWindow + 4u] = command.DataLength | (static_cast<uint32_t>(retval) << 16);
    for (uint32_t i = 0; i < 4u; ++i) {
        m_regs[kDescWindow + 16u + 4u * i] = static_cast<uint32_t>(answer[4 * i]) |
                                              (static_cast<uint32_t>(answer[4 * i + 1]) << 8) |
                                              (static_cast<uint32_t>(answer[4 * i + 2]) << 16) |
                                              (static_cast<uint32_t>(answer[4 * i + 3]) << 24);
    }
    uint32_t control = m_regs[kControl];
    control &= ~(kControlBusy | kControlAlternate);
    control |= kControlAnswered;
    m_regs[kControl] = control;
}

// The command-level J63 firmware of the NVM road's tests.
#include "tesk_j63_nvm_fake.h"

#include <algorithm>

namespace {
// The driver window, as the firmware side sees it.
constexpr uint32_t kHicr = 0x82048;
constexpr uint32_t kHicrEnabled = 0x1;
constexpr uint32_t kHicrCommand = 0x2;
constexpr uint32_t kHicrAnswer = 0x4;
constexpr uint32_t kHicrEvent = 0x8;
constexpr uint32_t kDescWindow = 0x85000;
constexpr uint32_t kBufferWindow = 0x84000;
constexpr uint16_t kFlagBuffer = 0x1000;
// The NVM registers.
constexpr uint32_t kNvmGeneral = 0xB6100;
constexpr uint32_t kNvmFlashAccess = 0xB6108;
constexpr uint32_t kNvmFlashAccessEnabled = 0x40;
// Resource commands: id at parameter 0, access at 2, time at 4.
constexpr uint16_t kOpRequestResource = 0x0008;
constexpr uint16_t kOpReleaseResource = 0x0009;
// What the firmware answers while another agent holds a resource.
constexpr uint16_t kRcResourceHeld = 1;
constexpr uint32_t kSector = 4096;

uint32_t DescWord(const KEP_ADMINQ_DESCRIPTOR &Desc, uint32_t Index)
{
    const uint8_t *b = Desc.Bytes + 4 * Index;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

void SetDescWord(KEP_ADMINQ_DESCRIPTOR &Desc, uint32_t Index, uint32_t Value)
{
    uint8_t *b = Desc.Bytes + 4 * Index;
    for (uint32_t i = 0; i < 4; i++) {
        b[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}
} // namespace

uint32_t TeskJ63NvmFake::Command::NvmOffset() const
{
    return Param16(0) | (static_cast<uint32_t>(Param8(2)) << 16);
}

TeskJ63NvmFake::TeskJ63NvmFake(uint16_t DeviceId) : m_device(DeviceId), m_hicr(kHicrEnabled)
{
    m_device.ReadHook = [this](uint32_t Offset, uint32_t *Value) {
        if (Offset == kHicr) {
            *Value = m_hicr;
            return true;
        }
        return false;
    };
    m_device.WriteHook = [this](uint32_t Offset, uint32_t Value) {
        return Offset == kHicr && OnHicrWrite(Value);
    };
    SetBlankMode(false);
    SetShadowRamWords(2048);
}

void TeskJ63NvmFake::SetShadowRamWords(uint32_t Words)
{
    ShadowRam.assign(Words, 0);
    uint32_t n = 0;
    while ((512u << n) < Words && n < 7) {
        n++;
    }
    m_device.SetReg(kNvmGeneral, (m_device.Reg(kNvmGeneral) & ~0xE0u) | (n << 5));
}

void TeskJ63NvmFake::SetBlankMode(bool Blank)
{
    m_device.SetReg(kNvmFlashAccess, Blank ? 0u : kNvmFlashAccessEnabled);
}

std::vector<TeskJ63NvmFake::Command> TeskJ63NvmFake::CommandsOf(uint16_t Opcode) const
{
    std::vector<Command> out;
    std::copy_if(Commands.begin(), Commands.end(), std::back_inserter(out),
                 [Opcode](const Command &C) { return C.Opcode() == Opcode; });
    return out;
}

bool TeskJ63NvmFake::OnHicrWrite(uint32_t Value)
{
    m_hicr = (Value & ~(kHicrAnswer | kHicrEvent)) | kHicrEnabled;
    if ((Value & kHicrCommand) == 0) {
        return true;
    }
    KEP_ADMINQ_DESCRIPTOR desc{};
    for (uint32_t i = 0; i < 8; i++) {
        SetDescWord(desc, i, m_device.Reg(kDescWindow + 4 * i));
    }
    std::vector<uint8_t> buffer;
    const bool has_buffer = (KepAdminQGetFlags(&desc) & kFlagBuffer) != 0;
    if (has_buffer) {
        buffer.resize(KepAdminQGetDataLength(&desc));
        for (size_t i = 0; i < buffer.size(); i++) {
            buffer[i] = static_cast<uint8_t>(m_device.Reg(kBufferWindow + 4 * static_cast<uint32_t>(i / 4)) >>
                                             (8 * (i % 4)));
        }
    }
    Commands.push_back(Command{desc, buffer, ElapsedMs()});

    const uint16_t retval = Answer(desc, buffer);
    KepAdminQSetReturnValue(&desc, retval);
    for (uint32_t i = 0; i < 8; i++) {
        m_device.SetReg(kDescWindow + 4 * i, DescWord(desc, i));
    }
    if (has_buffer) {
        for (size_t i = 0; i < buffer.size(); i += 4) {
            uint32_t word = 0;
            for (size_t k = 0; k < 4; k++) {
                word |= static_cast<uint32_t>(i + k < buffer.size() ? buffer[i + k] : 0xFF) << (8 * k);
            }
            m_device.SetReg(kBufferWindow + static_cast<uint32_t>(i), word);
        }
    }
    m_hicr = (m_hicr & ~kHicrCommand) | kHicrAnswer;
    return true;
}

uint16_t TeskJ63NvmFake::Answer(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer)
{
    const uint16_t opcode = KepAdminQGetOpcode(&Desc);
    for (uint16_t key : {opcode, static_cast<uint16_t>(0)}) {
        auto busy = BusyAnswers.find(key);
        if (busy != BusyAnswers.end() && busy->second > 0) {
            busy->second--;
            return kJ63RcBusy;
        }
    }
    auto handler = Handlers.find(opcode);
    if (handler != Handlers.end()) {
        return handler->second(Desc, Buffer);
    }
    switch (opcode) {
    case kOpRequestResource:
        if (ResourceRefusals > 0) {
            ResourceRefusals--;
            KepAdminQSetParameter32(&Desc, 4, ResourceTimeLeftMs);
            return kRcResourceHeld;
        }
        ResourceHeld = true;
        ResourceAccess = KepAdminQGetParameter16(&Desc, 2);
        return kJ63RcOk;
    case kOpReleaseResource:
        ResourceHeld = false;
        return kJ63RcOk;
    case 0x0701:
        return AnswerRead(Desc, Buffer);
    case 0x0703:
        return AnswerWrite(Desc, Buffer);
    case 0x0702:
    case 0x0705:
    case 0x0708:
    case 0x0709:
    case 0x070A:
    case 0x070B:
        return kJ63RcOk;
    case 0x0704:
        KepAdminQSetParameter16(&Desc, 2, 0);
        return kJ63RcOk;
    case 0x0706:
        if (KepAdminQGetParameter8(&Desc, 0) == 1) {
            KepAdminQSetParameter16(&Desc, 2, ChecksumResult);
        }
        return kJ63RcOk;
    case 0x0707:
        KepAdminQSetParameter8(&Desc, 3, ActivateResponse);
        return kJ63RcOk;
    case 0x070C:
        KepAdminQSetParameter8(&Desc, 1, SanitizeStatus);
        return kJ63RcOk;
    default:
        return kJ63RcNotSupported;
    }
}

uint16_t TeskJ63NvmFake::AnswerRead(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer)
{
    const uint32_t offset = KepAdminQGetParameter16(&Desc, 0) | (uint32_t{KepAdminQGetParameter8(&Desc, 2)} << 16);
    const uint8_t flags = KepAdminQGetParameter8(&Desc, 3);
    const uint16_t module = KepAdminQGetParameter16(&Desc, 4);
    const uint32_t length = KepAdminQGetParameter16(&Desc, 6);
    if (length == 0 || length > Buffer.size()) {
        return kJ63RcInvalid;
    }
    // The firmware serves one sector a command.
    if (offset / kSector != (offset + length - 1) / kSector) {
        return kJ63RcInvalid;
    }
    if (module == 0 && (flags & 0x80) == 0) {
        if (offset + length > 2 * ShadowRam.size()) {
            return kJ63RcInvalid;
        }
        for (uint32_t i = 0; i < length; i++) {
            const uint16_t word = ShadowRam[(offset + i) / 2];
            Buffer[i] = static_cast<uint8_t>(((offset + i) % 2) == 0 ? word : word >> 8);
        }
        return kJ63RcOk;
    }
    const std::vector<uint8_t> *source = &Flash;
    if (module != 0) {
        auto it = Modules.find(module);
        if (it == Modules.end()) {
            return kJ63RcInvalid;
        }
        source = &it->second;
    }
    if (static_cast<uint64_t>(offset) + length > source->size()) {
        return kJ63RcInvalid;
    }
    std::copy_n(source->begin() + offset, length, Buffer.begin());
    return kJ63RcOk;
}

uint16_t TeskJ63NvmFake::AnswerWrite(KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer)
{
    const uint32_t offset = KepAdminQGetParameter16(&Desc, 0) | (uint32_t{KepAdminQGetParameter8(&Desc, 2)} << 16);
    const uint16_t module = KepAdminQGetParameter16(&Desc, 4);
    const uint32_t length = KepAdminQGetParameter16(&Desc, 6);
    if (length == 0 || length > Buffer.size()) {
        return kJ63RcInvalid;
    }
    if (module == 0) {
        if (offset % 2 != 0 || length % 2 != 0 || offset + length > 2 * ShadowRam.size()) {
            return kJ63RcInvalid;
        }
        for (uint32_t i = 0; i < length; i += 2) {
            ShadowRam[(offset + i) / 2] = static_cast<uint16_t>(Buffer[i] | (Buffer[i + 1] << 8));
        }
    } else {
        std::vector<uint8_t> &target = Modules[module];
        if (target.size() < offset + length) {
            target.resize(offset + length, 0xFF);
        }
        std::copy_n(Buffer.begin(), length, target.begin() + offset);
    }
    KepAdminQSetParameter8(&Desc, 3, ResetLevel);
    return kJ63RcOk;
}

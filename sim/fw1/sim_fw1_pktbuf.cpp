// The packet buffer of the simulated 1-gigabit controller: its size
// registers and the indirect window onto its memory (sim_fw1_pktbuf.h).
#include "sim_fw1_pktbuf.h"

#include <array>
#include <unordered_map>

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {

constexpr uint32_t kPba = 0x1000u;
constexpr uint32_t kRxSizes = 0x2404u;
constexpr uint32_t kTxSizes = 0x3404u;
constexpr uint32_t kWindowControl = 0x3100u;
constexpr uint32_t kWindowData = 0x3110u;
constexpr uint32_t kWindowDwords = 4u;
constexpr uint32_t kLineAddress = 0x3FFF0u;
constexpr uint32_t kTransmitRegion = 1u << 19;
constexpr uint32_t kThirdRegion = 1u << 20;
constexpr uint32_t kReadLine = 0x40000000u;
constexpr uint32_t kWriteLine = 0x80000000u;
constexpr uint32_t kPbaReceiveBits = 0xFFFFu;
constexpr uint32_t kPbaTransmitShift = 16u;

// What a generation's packet buffer is. A buffer sized by the PBA has a
// total and the receive part after power-on (KB); one sized by the buffer
// size registers has their reset values and the indirect window.
struct PacketBuffer {
    uint32_t firstMacType;
    uint32_t lastMacType;
    uint32_t pbaTotalKb;   // 0: no PBA model
    uint32_t pbaReceiveKb;
    bool sizeRegisters;
    uint32_t rxSizes;
    uint32_t txSizes;
};

// clang-format off
constexpr PacketBuffer kPacketBuffers[] = {
    // MAC types, PBA total and receive KB, size registers, 0x2404, 0x3404
    {fumo_Q31, fumo_Q31_rev2, 64, 40, false, 0, 0},
    {fumo_Q61, fumo_Q61, 0, 0, true, 64, 40},
    {fumo_Q70, fumo_Q71, 0, 0, true, 34u | 2u << 6, 20u | 4u << 24},
};
// clang-format on

const PacketBuffer *PacketBufferOf(uint32_t macType)
{
    for (const PacketBuffer &row : kPacketBuffers) {
        if (macType >= row.firstMacType && macType <= row.lastMacType) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

struct SimFw1Pktbuf {
    const PacketBuffer *buffer = nullptr;
    // The indirect window: the control register without its command bits,
    // the data registers and which of them were written since the last command.
    uint32_t control = 0;
    uint32_t data[kWindowDwords] = {};
    uint32_t written = 0;
    // The buffer's memory by line (address and region bits), zeros until stored.
    std::unordered_map<uint32_t, std::array<uint32_t, kWindowDwords>> lines;
    // The fifo_drop switch: the stored dword that is lost (0: none), and the count so far.
    uint64_t dropAt = 0;
    uint64_t stored = 0;
};

namespace {

uint32_t PbaValue(SimDevice *device, const PacketBuffer &buffer)
{
    const uint32_t receive = SimDeviceHasStoredRegister(device, kPba)
                                 ? SimDeviceStoredRegister(device, kPba) & kPbaReceiveBits
                                 : buffer.pbaReceiveKb;
    const uint32_t transmit = receive < buffer.pbaTotalKb ? buffer.pbaTotalKb - receive : 0;
    return receive | transmit << kPbaTransmitShift;
}

uint32_t SizeValue(SimDevice *device, uint32_t offset, uint32_t resetValue)
{
    return SimDeviceHasStoredRegister(device, offset) ? SimDeviceStoredRegister(device, offset) : resetValue;
}

void Command(SimFw1Pktbuf *pktbuf, uint32_t value)
{
    pktbuf->control = value & ~(kReadLine | kWriteLine);
    const uint32_t key = value & (kLineAddress | kTransmitRegion | kThirdRegion);
    if ((value & kWriteLine) != 0) {
        std::array<uint32_t, kWindowDwords> &line = pktbuf->lines[key];
        for (uint32_t i = 0; i < kWindowDwords; i++) {
            if ((pktbuf->written & (1u << i)) != 0 && ++pktbuf->stored != pktbuf->dropAt) {
                line[i] = pktbuf->data[i];
            }
        }
        pktbuf->written = 0;
    }
    if ((value & kReadLine) != 0) {
        const auto found = pktbuf->lines.find(key);
        for (uint32_t i = 0; i < kWindowDwords; i++) {
            pktbuf->data[i] = found != pktbuf->lines.end() ? found->second[i] : 0;
        }
        pktbuf->written = 0;
    }
}

bool IsWindowData(uint32_t offset) { return offset >= kWindowData && offset < kWindowData + 4 * kWindowDwords; }

} // namespace

SimFw1Pktbuf *SimFw1PktbufCreate(const SimFw1 *fw)
{
    const PacketBuffer *buffer = PacketBufferOf(fw->macType);
    if (buffer == nullptr) {
        return nullptr;
    }
    auto *pktbuf = new SimFw1Pktbuf();
    pktbuf->buffer = buffer;
    pktbuf->dropAt = SimFwFaultNumber(fw->device, "fifo_drop", 0);
    return pktbuf;
}

void SimFw1PktbufRelease(SimFw1Pktbuf *pktbuf) { delete pktbuf; }

bool SimFw1PktbufRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Pktbuf *pktbuf = fw->pktbuf;
    if (pktbuf == nullptr) {
        return false;
    }
    const PacketBuffer &buffer = *pktbuf->buffer;
    if (buffer.pbaTotalKb != 0 && offset == kPba) {
        *value = PbaValue(fw->device, buffer);
        return true;
    }
    if (!buffer.sizeRegisters) {
        return false;
    }
    if (offset == kRxSizes || offset == kTxSizes) {
        *value = SizeValue(fw->device, offset, offset == kRxSizes ? buffer.rxSizes : buffer.txSizes);
        return true;
    }
    if (offset == kWindowControl) {
        *value = pktbuf->control;
        return true;
    }
    if (IsWindowData(offset)) {
        *value = pktbuf->data[(offset - kWindowData) / 4];
        return true;
    }
    return false;
}

bool SimFw1PktbufWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Pktbuf *pktbuf = fw->pktbuf;
    if (pktbuf == nullptr) {
        return false;
    }
    const PacketBuffer &buffer = *pktbuf->buffer;
    if (buffer.pbaTotalKb != 0 && offset == kPba) {
        // The transmit half is the hardware's: only the receive size is kept.
        return SimDeviceStoreRegister(fw->device, kPba, value & kPbaReceiveBits);
    }
    if (!buffer.sizeRegisters) {
        return false;
    }
    if (offset == kWindowControl) {
        Command(pktbuf, value);
        return true;
    }
    if (IsWindowData(offset)) {
        const uint32_t index = (offset - kWindowData) / 4;
        pktbuf->data[index] = value;
        pktbuf->written |= 1u << index;
        return true;
    }
    return false; // the size registers are stored as written
}

void SimFw1PktbufReset(SimFw1 *fw)
{
    SimFw1Pktbuf *pktbuf = fw->pktbuf;
    if (pktbuf == nullptr) {
        return;
    }
    const PacketBuffer &buffer = *pktbuf->buffer;
    if (buffer.pbaTotalKb != 0) {
        (void)SimDeviceStoreRegister(fw->device, kPba, buffer.pbaReceiveKb);
    }
    if (buffer.sizeRegisters) {
        (void)SimDeviceStoreRegister(fw->device, kRxSizes, buffer.rxSizes);
        (void)SimDeviceStoreRegister(fw->device, kTxSizes, buffer.txSizes);
    }
}

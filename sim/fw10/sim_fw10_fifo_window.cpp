// The packet buffers of the simulated 10-gigabit MAC behind their indirect
// windows (sim_fw10_diag.h). The address register takes a buffer address in
// bits 18-4 with the read (bit 30) or write (bit 31) command; the window's
// data registers hold the dwords of the window-sized block around that
// address. A read command loads the whole window from the buffer; a write
// command stores the data registers the host wrote since the last command,
// so that a dword written alone changes only its own place. Commands finish
// at once: the address register reads back without its command bits.
//
// The fifo_drop switch loses the Nth dword a write command stores (counted
// from the device's first use): the buffer keeps what it held there. The
// fifo_short switch shorts bits 0 and 4 of one receive dword: each stores
// as the OR of both. The fifo_ecc_off switch leaves the ECC test registers
// without effect.
#include "sim_fw10_diag.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kRxAddress = 0x3600, kRxData = 0x3610;
constexpr uint32_t kTxAddress = 0xC600, kTxData = 0xC610;
constexpr uint32_t kAddressMask = 0x7FFF0u;
constexpr uint32_t kReadCommand = 0x40000000u, kWriteCommand = 0x80000000u;
constexpr uint32_t kWideWindow = 32, kNarrowWindow = 16;
// The buffer dwords an address of the mask reaches, with its window.
constexpr size_t kBufferDwords = (kAddressMask + kWideWindow) / 4;
constexpr uint32_t kRxEcc = 0x3F70, kTxEcc = 0xCF70;
constexpr uint32_t kEccOn = 0x1u;
constexpr uint32_t kShortedLow = 0x1u, kShortedHigh = 0x10u;

// A dword as the buffer keeps it at its place.
uint32_t Stored(const SimFw10FifoWindows &windows, const SimFw10FifoWindow &window, size_t dword, uint32_t value)
{
    if (&window != &windows.rx || windows.shortedDword < 0 || dword != static_cast<size_t>(windows.shortedDword)) {
        return value;
    }
    return (value & (kShortedLow | kShortedHigh)) != 0 ? value | kShortedLow | kShortedHigh : value;
}

// Whether the side's ECC test register withholds its reads.
bool EccWithholds(const SimFw10FifoWindows &windows, const SimFw10FifoWindow &window)
{
    const uint32_t ecc = &window == &windows.rx ? windows.eccRx : windows.eccTx;
    return !windows.eccIgnored && (ecc & kEccOn) != 0;
}

struct Side {
    SimFw10FifoWindow *window;
    uint32_t dataBase;
    uint32_t width; // bytes of the data window
};

// The side an offset belongs to (address or data register), or false.
bool SideOf(SimFw10 *fw, uint32_t offset, Side *side)
{
    const bool narrowRx = fw->facts->macType == tesk_mac_J21;
    const uint32_t rxWidth = narrowRx ? kNarrowWindow : kWideWindow;
    const bool rx = offset == kRxAddress || (offset >= kRxData && offset < kRxData + rxWidth);
    const bool tx = offset == kTxAddress || (offset >= kTxData && offset < kTxData + kNarrowWindow);
    if (!rx && !tx) {
        return false;
    }
    SimFw10FifoWindows &windows = SimFw10DiagOf(fw)->fifo;
    *side = rx ? Side{&windows.rx, kRxData, rxWidth} : Side{&windows.tx, kTxData, kNarrowWindow};
    return true;
}

// The first buffer dword of the window the address register names.
size_t FirstDword(const Side &side)
{
    return static_cast<size_t>(side.window->address & kAddressMask & ~(side.width - 1)) / 4;
}

void Command(SimFw10FifoWindows &windows, const Side &side, uint32_t value)
{
    SimFw10FifoWindow &window = *side.window;
    window.address = value & kAddressMask;
    if ((value & (kReadCommand | kWriteCommand)) == 0) {
        return;
    }
    if (window.buffer.empty()) {
        window.buffer.assign(kBufferDwords, 0);
    }
    const size_t first = FirstDword(side);
    const uint32_t dwords = side.width / 4;
    if ((value & kWriteCommand) != 0) {
        for (uint32_t i = 0; i < dwords; i++) {
            if ((window.written & (1u << i)) != 0 && ++windows.stored != windows.dropAt) {
                window.buffer[first + i] = Stored(windows, window, first + i, window.data[i]);
            }
        }
        window.written = 0;
    }
    if ((value & kReadCommand) != 0) {
        for (uint32_t i = 0; i < dwords; i++) {
            window.data[i] = EccWithholds(windows, window) ? 0 : window.buffer[first + i];
        }
        window.written = 0;
    }
}
} // namespace

bool SimFw10FifoWindowRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == kRxEcc || offset == kTxEcc) {
        const SimFw10FifoWindows &windows = SimFw10DiagOf(fw)->fifo;
        *value = offset == kRxEcc ? windows.eccRx : windows.eccTx;
        return true;
    }
    Side side = {};
    if (!SideOf(fw, offset, &side)) {
        return false;
    }
    *value = offset < side.dataBase ? side.window->address : side.window->data[(offset - side.dataBase) / 4];
    return true;
}

bool SimFw10FifoWindowWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset == kRxEcc || offset == kTxEcc) {
        SimFw10FifoWindows &windows = SimFw10DiagOf(fw)->fifo;
        (offset == kRxEcc ? windows.eccRx : windows.eccTx) = value;
        return true;
    }
    Side side = {};
    if (!SideOf(fw, offset, &side)) {
        return false;
    }
    if (offset < side.dataBase) {
        Command(SimFw10DiagOf(fw)->fifo, side, value);
        return true;
    }
    const uint32_t index = (offset - side.dataBase) / 4;
    side.window->data[index] = value;
    side.window->written |= 1u << index;
    return true;
}

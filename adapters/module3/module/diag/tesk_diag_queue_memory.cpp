// Dword reads of the packet and queue memory for the diagnostics: the J21
// reads a line of its receive or transmit packet memory through a line
// select register with a busy bit and four data registers; the later
// generations read the receive part through the indexed window and the
// transmit part through a line select with a done bit.
#include "kepos_time.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kDwordsPerLine = 4;

// J21: the select register of each part (line in bits 22..11 receive, 21..11
// transmit, bit 23 busy) and its first data register.
struct J21Window {
    uint32_t Select;
    uint32_t LineMask;
    uint32_t Data;
};
constexpr J21Window kJ21Receive = {0x2F08, 0x007FF800u, 0x2F10};
constexpr J21Window kJ21Transmit = {0x7F08, 0x003FF800u, 0x7F10};
constexpr uint32_t kJ21LineShift = 11, kJ21Busy = 0x00800000u;
constexpr uint32_t kJ21Polls = 10, kJ21PollUs = 10;

// Later generations: the transmit part's select (done bit 31) and data.
constexpr uint32_t kTxLineSelect = 0x82CC, kTxLineDone = 0x80000000u, kTxLineData = 0x82B0;
constexpr uint32_t kTxPolls = 100, kTxPollUs = 1;

uint32_t QueueMemoryDwords(const TESK_ADAPTER_INTERFACE *Interface)
{
    return (Interface->TxQueueMemorySize + Interface->RxQueueMemorySize) / 4;
}

uint32_t ReadJ21Line(KEP_ADAPTER_HANDLE Handle, const J21Window &Window, uint32_t Dword)
{
    const uint32_t select = (Read(Handle, Window.Select) & ~Window.LineMask) |
                            (((Dword / kDwordsPerLine) << kJ21LineShift) & Window.LineMask) | kJ21Busy;
    (void)Write(Handle, Window.Select, select);
    for (uint32_t poll = 0; poll < kJ21Polls; poll++) {
        if ((Read(Handle, Window.Select) & kJ21Busy) == 0) {
            break;
        }
        KepDelayMicroseconds(kJ21PollUs);
    }
    return Read(Handle, Window.Data + 4 * (Dword % kDwordsPerLine));
}
} // namespace

// The regions of the indexed window: size and dwords per line.
const TESK_INDEXED_WINDOW_REGION _KepTeskIndexedWindowRegions[TESK_INDEXED_WINDOW_REGIONS] = {
    {540, 4}, {336, 7}, {128, 4}, {2304, 9}, {32, 4}, {256, 4}, {2560, 5}, {128, 4}, {0, 1}, {1024, 8}, {256, 8},
};

uint32_t _KepTeskIndexedWindowSelector(uint32_t Region, uint32_t Index)
{
    const TESK_INDEXED_WINDOW_REGION &r = _KepTeskIndexedWindowRegions[Region - 1];
    return (Region << TESK_INDEXED_WINDOW_REGION_SHIFT) |
           ((Index % r.DwordsPerLine) << TESK_INDEXED_WINDOW_DWORD_SHIFT) | (Index / r.DwordsPerLine);
}

uint32_t _KepTeskReadIndexedWindowDword(KEP_ADAPTER_HANDLE Handle, uint32_t Region, uint32_t Index)
{
    if (Region == 0 || Region > TESK_INDEXED_WINDOW_REGIONS ||
        Index >= _KepTeskIndexedWindowRegions[Region - 1].Dwords) {
        return 0;
    }
    (void)Write(Handle, TESK_INDEXED_WINDOW_SELECT, _KepTeskIndexedWindowSelector(Region, Index));
    KepDelayMicroseconds(TESK_INDEXED_WINDOW_SETTLE_US);
    return Read(Handle, TESK_INDEXED_WINDOW_DATA);
}

KEP_STATUS _KepTeskReadPacketBufferDword(KEP_ADAPTER_HANDLE Handle, uint32_t Dword, uint32_t *Value)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (Value == nullptr || interface == nullptr || Dword >= QueueMemoryDwords(interface)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t receive = interface->RxQueueMemorySize / 4;
    *Value = Dword < receive ? ReadJ21Line(Handle, kJ21Receive, Dword)
                             : ReadJ21Line(Handle, kJ21Transmit, Dword - receive);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadQueueMemoryDword(KEP_ADAPTER_HANDLE Handle, uint32_t Dword, uint32_t *Value)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (Value == nullptr || interface == nullptr || Dword >= QueueMemoryDwords(interface)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t receive = interface->RxQueueMemorySize / 4;
    if (Dword < receive) {
        *Value = _KepTeskReadIndexedWindowDword(Handle, TESK_INDEXED_WINDOW_RECEIVE_REGION, Dword);
        return KEP_SUCCESS;
    }
    const uint32_t index = Dword - receive;
    (void)Write(Handle, kTxLineSelect, index / kDwordsPerLine);
    for (uint32_t poll = 0; poll < kTxPolls; poll++) {
        if ((Read(Handle, kTxLineSelect) & kTxLineDone) != 0) {
            break;
        }
        KepDelayMicroseconds(kTxPollUs);
    }
    *Value = Read(Handle, kTxLineData + 4 * (index % kDwordsPerLine));
    return KEP_SUCCESS;
}

// The per-queue internal memory of the server family and later: its size,
// the receive and transmit parts, and dword reads through the paged
// windows.
#include "olvi_pktbuf.h"

#include "keplink.h"
#include "kepregister.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kRxPage = 0x25FCu;
constexpr uint32_t kTxPage = 0x35FCu;
constexpr uint32_t kRxWindow = 0x6000u;
constexpr uint32_t kTxWindow = 0x7000u;
constexpr uint32_t kPageDwords = 1024u;
constexpr uint32_t kPageBits = 0x3FFu;          // the page field of the page registers
constexpr uint32_t kPortDwords = 768u;          // MAC ids above 65: one port's receive part

struct Layout {
    uint32_t RxBytes;   // the receive part
    uint32_t Size;      // both parts
};

bool LayoutOf(const KEP_ADAPTER_STRUCTURE *Adapter, Layout *Out)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return false;
    }
    const uint32_t rx = interface->RxQueueCount;
    const uint32_t tx = interface->TxQueueCount;
    if (Adapter->MacType == KEP_MAC_TYPE_1G_63) {
        *Out = {rx * 1024u, (rx + tx) * 1024u};
    } else if (Adapter->MacType == KEP_MAC_TYPE_1G_64) {
        *Out = {rx * 512u, (rx + tx) * 512u};
    } else if (Adapter->MacType > KEP_MAC_TYPE_1G_65) {
        *Out = {rx * 256u, rx * 256u + tx * 384u};
    } else {
        return false;
    }
    return true;
}

KEP_STATUS ReadPaged(KEP_ADAPTER_HANDLE Handle, uint32_t PageRegister, uint32_t Window, uint32_t Index, uint32_t *Value)
{
    uint32_t page = 0;
    if (Index >= kPageDwords) {
        page = Index / kPageDwords;
        Index %= kPageDwords;
    }
    uint32_t current = 0;
    (void)KepReadMacRegister32(Handle, PageRegister, &current);
    (void)KepWriteMacRegister32(Handle, PageRegister, (current & ~kPageBits) | (page & kPageBits));
    return KepReadMacRegister32(Handle, Window + 4 * Index, Value);
}

} // namespace

uint32_t _KepOlviGetQueueMemorySize(KEP_ADAPTER_HANDLE Handle)
{
    Layout layout = {};
    return LayoutOf(_KepOlviValidAdapter(Handle), &layout) ? layout.Size : 0;
}

KEP_STATUS _KepOlviGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Start == nullptr || End == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Layout layout = {};
    if (!LayoutOf(adapter, &layout)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    *Start = Transmit ? layout.RxBytes : 0;
    *End = Transmit ? layout.Size : layout.RxBytes;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadQueueMemory(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    Layout layout = {};
    if (Value == nullptr || !LayoutOf(adapter, &layout) || static_cast<uint64_t>(Index) * 4 >= layout.Size) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t rxDwords = layout.RxBytes / 4;
    if (Index < rxDwords) {
        if (adapter->MacType > KEP_MAC_TYPE_1G_65) {
            Index += KepGetPortNumber(Handle) * kPortDwords;
        }
        return ReadPaged(Handle, kRxPage, kRxWindow, Index, Value);
    }
    return ReadPaged(Handle, kTxPage, kTxWindow, Index - rxDwords, Value);
}

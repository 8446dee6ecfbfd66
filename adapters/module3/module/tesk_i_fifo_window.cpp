// 32-bit access to the 10-gigabit packet buffers through their indirect
// windows: byte addresses below the receive packet-buffer size go through
// the receive window, the others, rebased, through the transmit window.
#include "kepmactypes.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_i_loopback.h"

namespace {
constexpr uint32_t kRxAddress = 0x3600u, kRxData = 0x3610u;
constexpr uint32_t kTxAddress = 0xC600u, kTxData = 0xC610u;
constexpr uint32_t kAddressMask = 0x7FFF0u;
constexpr uint32_t kReadBit = 0x40000000u;
constexpr uint32_t kWriteBit = 0x80000000u;
constexpr uint32_t kNarrowWindow = 16, kWideWindow = 32;

struct Window {
    uint32_t Address;  // the address register's value, without command bits
    uint32_t AddressRegister;
    uint32_t DataRegister;
};

// The window of a dword index, or false when it is beyond the packet buffers.
bool Locate(KEP_ADAPTER_HANDLE Handle, uint32_t Index, bool WideReceive, Window *Out)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    const uint64_t byteAddress = static_cast<uint64_t>(Index) * 4;
    const uint64_t fifo = static_cast<uint64_t>(interface->TxPacketBufferSize) + interface->RxPacketBufferSize;
    if (byteAddress >= fifo) {
        return false;
    }
    auto address = static_cast<uint32_t>(byteAddress);
    if (address < interface->RxPacketBufferSize) {
        const uint32_t width = WideReceive ? kWideWindow : kNarrowWindow;
        *Out = {address & kAddressMask, kRxAddress, kRxData + address % width};
        return true;
    }
    address -= interface->RxPacketBufferSize;
    const uint32_t windowAddress =
        _KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_J23 ? address * 2 : address;
    *Out = {windowAddress & kAddressMask, kTxAddress, kTxData + address % kNarrowWindow};
    return true;
}

KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value, bool WideReceive)
{
    Window window = {};
    if (_KepTeskGetInterface(Handle) == nullptr || Value == nullptr || !Locate(Handle, Index, WideReceive, &window)) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepWriteMacRegister32(Handle, window.AddressRegister, window.Address | kReadBit);
    (void)KepReadMacRegister32(Handle, window.DataRegister, Value);
    return KEP_SUCCESS;
}

KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value, bool WideReceive)
{
    Window window = {};
    if (_KepTeskGetInterface(Handle) == nullptr || !Locate(Handle, Index, WideReceive, &window)) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepWriteMacRegister32(Handle, window.AddressRegister, window.Address);
    (void)KepWriteMacRegister32(Handle, window.DataRegister, Value);
    (void)KepWriteMacRegister32(Handle, window.AddressRegister, window.Address | kWriteBit);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    return Read(Handle, Index, Value, true);
}

KEP_STATUS _KepTeskWriteFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    return Write(Handle, Index, Value, true);
}

KEP_STATUS _KepTeskReadFifo32J21(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    return Read(Handle, Index, Value, false);
}

KEP_STATUS _KepTeskWriteFifo32J21(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    return Write(Handle, Index, Value, false);
}

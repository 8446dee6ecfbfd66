// Flash through the I/O-port window (init flag bit 9): the flash address
// goes to the I/O base port with the flash bit, then the data port at
// I/O base + 4 (plus the byte lane of a narrower access) reads or writes it.
#include "kepos_io.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kFlashSelect = 0x80000;
constexpr uint32_t kDataPort = 4;

// Maps and identifies, then points the window at Offset; the data port of
// an access of Width bytes, or 0 for an invalid handle.
uint32_t Select(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    const uint32_t base = adapter->IoBase;
    KepWritePort32(base, kFlashSelect + Offset);
    const uint32_t lane = Width == 2 ? (Offset & 1u) : Width == 1 ? (Offset & 3u) : 0u;
    return base + kDataPort + lane;
}

template <typename Value>
KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value *Out)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t port = Select(Handle, Offset, sizeof(Value));
    if constexpr (sizeof(Value) == 4) {
        *Out = KepReadPort32(port);
    } else if constexpr (sizeof(Value) == 2) {
        *Out = KepReadPort16(port);
    } else {
        *Out = KepReadPort8(port);
    }
    return KEP_SUCCESS;
}

template <typename Value>
KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value In)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t port = Select(Handle, Offset, sizeof(Value));
    if constexpr (sizeof(Value) == 4) {
        KepWritePort32(port, In);
    } else if constexpr (sizeof(Value) == 2) {
        KepWritePort16(port, In);
    } else {
        KepWritePort8(port, In);
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepOlviReadFlashIo32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return Read(Handle, Offset, Value);
}
KEP_STATUS _KepOlviReadFlashIo16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return Read(Handle, Offset, Value);
}
KEP_STATUS _KepOlviReadFlashIo8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return Read(Handle, Offset, Value);
}
KEP_STATUS _KepOlviWriteFlashIo32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return Write(Handle, Offset, Value);
}
KEP_STATUS _KepOlviWriteFlashIo16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return Write(Handle, Offset, Value);
}
KEP_STATUS _KepOlviWriteFlashIo8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return Write(Handle, Offset, Value);
}

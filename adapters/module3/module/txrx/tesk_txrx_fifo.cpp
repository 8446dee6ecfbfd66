// The partitioning of the 10-gigabit packet buffers (the eight transmit
// and eight receive packet-buffer size registers, size field bits 19-10 in
// bytes, set for one, four or eight equal buffers) and the transmit
// arbitration reset.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kTxSizeRegisters = 0xCC00u;
constexpr uint32_t kRxSizeRegisters = 0x3C00u;
constexpr uint32_t kBuffers = 8;
constexpr uint32_t kSizeField = 0x000FFC00u;

struct Side {
    uint32_t Registers;
    const char *Eight;
    const char *Four;
    const char *One;
};
constexpr Side kTx = {kTxSizeRegisters, "Setting TX FIFO size to 8 buffers of %dK\n",
                      "Setting TX FIFO size to 4 buffers of %dK\n", "Setting TX FIFO size to %dK\n"};
constexpr Side kRx = {kRxSizeRegisters, "Setting RX FIFO size to 8 buffers of %dK\n",
                      "Setting RX FIFO size to 4 buffers of %dK\n", "Setting RX FIFO size to %dK\n"};

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

// Buffers below `used` get `size`; the others lose their size field.
void Apply(KEP_ADAPTER_HANDLE Handle, const Side &Which, uint32_t Used, uint32_t Size)
{
    for (uint32_t i = 0; i < kBuffers; i++) {
        const uint32_t offset = Which.Registers + 4 * i;
        const uint32_t value = Read(Handle, offset);
        if (i < Used) {
            if ((value & kSizeField) != (Size & kSizeField)) {
                (void)KepWriteMacRegister32(Handle, offset, Size & kSizeField);
            }
        } else {
            (void)KepWriteMacRegister32(Handle, offset, value & ~kSizeField);
        }
    }
}

bool SetLayout(KEP_ADAPTER_HANDLE Handle, const Side &Which, uint32_t Bytes, uint32_t Layout)
{
    switch (Layout) {
    case TESK_FIFO_EIGHT:
        KepDebugPrint(KEP_DEBUG_FLASH, Which.Eight, static_cast<int>(Bytes / 8 / 1024));
        Apply(Handle, Which, kBuffers, Bytes / 8);
        return true;
    case TESK_FIFO_FOUR:
        KepDebugPrint(KEP_DEBUG_FLASH, Which.Four, static_cast<int>(Bytes / 4 / 1024));
        Apply(Handle, Which, 4, Bytes / 4);
        return true;
    case TESK_FIFO_ONE:
        KepDebugPrint(KEP_DEBUG_FLASH, Which.One, static_cast<int>(Bytes / 1024));
        Apply(Handle, Which, 1, Bytes);
        return true;
    default:
        return false;
    }
}
} // namespace

KEP_STATUS _KepTeskSetTxFifoLayout(KEP_ADAPTER_HANDLE Handle, uint32_t Layout)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (!SetLayout(Handle, kTx, interface->TxPacketBufferSize, Layout)) {
        return KEP_INVALID_PARAMETER;
    }
    interface->TxFifoLayout = Layout;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetRxFifoLayout(KEP_ADAPTER_HANDLE Handle, uint32_t Layout)
{
    // An unknown receive layout leaves the registers as they are and is
    // recorded, as the receive side has always answered.
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    (void)SetLayout(Handle, kRx, interface->RxPacketBufferSize, Layout);
    interface->RxFifoLayout = Layout;
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetTxFifoLayout(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->TxFifoLayout; }

uint32_t _KepTeskGetRxFifoLayout(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->RxFifoLayout; }

namespace {
constexpr uint32_t kArbitrationJ21 = 0x7F40u;
constexpr uint32_t kArbitration = 0x4900u;
constexpr uint32_t kArbitrationBit = 0x1u;
constexpr uint32_t kEightBufferControl = 0xCD00u;
constexpr uint32_t kEightBufferBit = 0x20u;

KEP_STATUS ResetArbitration(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    const uint32_t value = Read(Handle, Register);
    if ((value & kArbitrationBit) != 0) {
        (void)KepWriteMacRegister32(Handle, Register, value & ~kArbitrationBit);
    }
    if (_KepTeskGetInterface(Handle)->TxFifoLayout == TESK_FIFO_EIGHT &&
        (Read(Handle, kEightBufferControl) & kEightBufferBit) != 0) {
        (void)KepWriteMacRegister32(Handle, kEightBufferControl, 0);
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskResetDceTxArbitration(KEP_ADAPTER_HANDLE Handle) { return ResetArbitration(Handle, kArbitration); }

KEP_STATUS _KepTeskJ21ResetDceTxArbitration(KEP_ADAPTER_HANDLE Handle)
{
    return ResetArbitration(Handle, kArbitrationJ21);
}

// The receive/transmit split of the packet buffer (PBA register of the MACs
// up to MAC id 63) and the largest frame that the split and the DMA buffers
// allow.
#include "kepdebugcategories.h"
#include "olvi_pktbuf.h"

#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kPba = 0x1000u;
constexpr uint32_t kEarlyReceiveThreshold = 0x2008u;
constexpr uint32_t kEarlyReceiveBits = 0x1FFFu;
constexpr uint32_t kEarlyReceive2k = 0x100u;
constexpr uint32_t kPbaRxMin = 8u;
constexpr uint32_t kPbaRxMaxReserve = 8u;   // KB kept for transmit by the receive maximum
constexpr uint32_t kFrameCap = 0x3FEFu;
constexpr uint32_t kFrameMargin = 17u;
constexpr uint32_t kJumboCap = 0x2400u;     // MAC ids 50 and above
constexpr uint32_t kStandardCap = 0x5DCu;   // LOM MACs on the Trallow-attached PHY

struct DefaultSplit {
    uint32_t Value;
    const char *Message;
};

// The default split of a MAC id; Value 0 keeps the split the NVM loaded.
DefaultSplit DefaultSplitOf(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    switch (Adapter->MacType) {
    case KEP_MAC_TYPE_1G_8:
        if (Adapter->IoBase == 0) {
            return {0, "PBA no match for mactype, leaving at default.\n"};
        }
        [[fallthrough]];
    case KEP_MAC_TYPE_1G_3:
    case KEP_MAC_TYPE_1G_6:
    case KEP_MAC_TYPE_1G_7:
    case KEP_MAC_TYPE_1G_11: return {40, "Setting PBA to 40k Rx, 24k TX.\n"};
    case KEP_MAC_TYPE_1G_13: return {24, "Setting PBA to 24k Rx, 16k TX.\n"};
    case KEP_MAC_TYPE_1G_20:
    case KEP_MAC_TYPE_1G_40:
    case KEP_MAC_TYPE_1G_63: return {32, "Setting PBA to 32k Rx, 16k TX.\n"};
    case KEP_MAC_TYPE_1G_30: return {16, "Setting PBA to 16k Rx, 16k TX.\n"};
    case KEP_MAC_TYPE_1G_31: return {20, "Setting PBA to 20k Rx, 20k TX.\n"};
    case KEP_MAC_TYPE_1G_50: return {10, "Setting PBA to 10k Rx, 10k TX - enabling ERT @ 2k segments\n"};
    case KEP_MAC_TYPE_1G_51:
    case KEP_MAC_TYPE_1G_52: return {6, "Setting PBA to 6k Rx, 18k TX - enabling ERT @ 2k segments\n"};
    case KEP_MAC_TYPE_1G_54:
    case KEP_MAC_TYPE_1G_55: return {18, "Setting PBA to 18k Rx, 14k TX.\n"};
    default:
        if (Adapter->MacType >= KEP_MAC_TYPE_1G_57 && Adapter->MacType <= KEP_MAC_TYPE_1G_62) {
            return {19, "Setting PBA to 19k Rx, 13k TX.\n"};
        }
        return {0, "PBA no match for mactype, leaving at default.\n"};
    }
}

void SetDefaultSplit(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const DefaultSplit split = DefaultSplitOf(Adapter);
    if (split.Value != 0) {
        if (Adapter->MacType == KEP_MAC_TYPE_1G_51 || Adapter->MacType == KEP_MAC_TYPE_1G_52) {
            (void)KepWriteMacRegister32(Adapter, kEarlyReceiveThreshold, kEarlyReceive2k);
        }
        (void)KepWriteMacRegister32(Adapter, kPba, split.Value);
    }
    KepDebugPrint(KEP_DEBUG_INIT, "%s", split.Message);
}

} // namespace

KEP_STATUS _KepOlviSetPacketBufferAllocation(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->Hw.mac.pre_silicon == 0 && adapter->MacType <= KEP_MAC_TYPE_1G_63) {
        if (Mode == OLVI_PBA_MODE_RX_MIN) {
            KepDebugPrint(KEP_DEBUG_INIT, "Setting PBA to 0x%08x RX Min\n", kPbaRxMin);
            (void)KepWriteMacRegister32(Handle, kPba, kPbaRxMin);
        } else if (Mode == OLVI_PBA_MODE_RX_MAX) {
            const uint32_t size = KepGetFifoSize(Handle);
            KepDebugPrint(KEP_DEBUG_INIT, "Part has a 0x%08x sized FIFO\n", size);
            if (size == 0) {
                KepDebugPrint(KEP_DEBUG_INIT, "ERROR: FIFO Size not set in _KepOlviGetFifoSize, not changing PBA\n");
            } else {
                const uint32_t value = size / 1024 - kPbaRxMaxReserve;
                (void)KepWriteMacRegister32(Handle, kPba, value);
                KepDebugPrint(KEP_DEBUG_INIT, "Setting PBA to 0x%08x RX Max\n", value);
            }
        } else if (Mode == OLVI_PBA_MODE_DEFAULT) {
            SetDefaultSplit(adapter);
        }
    }
    uint32_t largest = 0;
    return _KepOlviGetMaxPacketSize(Handle, &largest);
}

KEP_STATUS _KepOlviGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t buffer = interface->LargestBuffer != 0 ? interface->LargestBuffer : OLVI_MAX_DMA_BUFFER_SIZE;
    const uint32_t first = buffer < kFrameCap ? buffer : kFrameCap;
    uint32_t largest = first;
    const bool lom = OlviIsLom(adapter->MacType);
    bool earlyReceive = false;
    if (lom) {
        uint32_t threshold = 0;
        (void)KepReadMacRegister32(Handle, kEarlyReceiveThreshold, &threshold);
        earlyReceive = (threshold & kEarlyReceiveBits) != 0;
    }
    if (adapter->MacType < KEP_MAC_TYPE_1G_64) {
        uint32_t pba = 0;
        (void)KepReadMacRegister32(Handle, kPba, &pba);
        const uint32_t rx = ((pba & 0xFFFFu) * 1024u) % 65536u;
        const uint32_t tx = ((pba >> 16) * 1024u) % 65536u;
        KepDebugPrint(KEP_DEBUG_INIT, "RxPba is 0x%x, TxPba is 0x%x\n", rx, tx);
        const uint32_t limit = earlyReceive ? tx : (rx < tx ? rx : tx);
        // A limit below the margin leaves the frame as it was rather than
        // wrapping it around.
        if (largest > limit && limit > kFrameMargin) {
            largest = limit - kFrameMargin;
        }
    }
    if (adapter->MacType >= KEP_MAC_TYPE_1G_50 && largest > kJumboCap) {
        largest = kJumboCap;
    }
    if (lom && interface->Hw.phy.type == OLVI_PHY_TYPE_TRALLOW && largest > kStandardCap) {
        largest = kStandardCap;
    }
    adapter->ApiState.MaxPacketSize = largest;
    *Size = first;
    return KEP_SUCCESS;
}

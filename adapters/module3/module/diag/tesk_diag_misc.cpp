// The small diagnostic operations of the 10-gigabit module: the RSS
// redirection entry, wake-up filters, VLAN tag parsing and double VLAN,
// the VXLAN port, the offload word, FCoE receive filtering, packet-buffer
// and queue-memory ranges, the packet-context record, the IPsec SA count
// and the EtherType filter.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keppacketcontext.h"
#include "keptxrx.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"
#include "tesk_txrx.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kRssTable = 0x5C00, kRssTableDwords = 32;
constexpr uint32_t kWakeUpFilterControl = 0x5808, kWakeUpStatus = 0x5810;
constexpr uint32_t kTagKindOuter = 0x10000000u, kTagKindInner = 0x20000000u, kTagKindSia = 0x40000000u;
constexpr uint32_t kTagOuter = 0x5B80, kTagInner = 0x5B88, kTagSia = 0x5B00;
constexpr uint32_t kTxDmaControl = 0x4A80, kTxDmaDoubleVlan = 0x8, kCtrlExt = 0x18, kCtrlExtDoubleVlan = 0x04000000u;
constexpr uint32_t kVxlanPort = 0x507C;
constexpr uint32_t kFcoeRedirection = 0xED10, kFcoeRedirectionEntriesLow = 8, kFcoeRedirectionEntriesJ47 = 64;
constexpr uint32_t kFcoeEthertypeFilter = 0x5130, kFcoeEthertypeValue = 0x88008906u, kFcoeEthertypeKeep = 0x77FF76F9u;
constexpr uint32_t kFcoeReceiveControl = 0xEC08, kFcoeReceiveControlClear = 0x84000000u;
constexpr uint32_t kFcoeRedirectionControl = 0xED00, kFcoeLegacy = 3;
constexpr uint32_t kEthertypeQueueFilter = 0x5128, kEthertypeQueue = 0xEC00;
constexpr uint32_t kBcnConfig = 0x8B00, kBcnControl = 0x4A90;
constexpr uint16_t kEthertypeBcn = 0x8886;
constexpr uint32_t kEthertypeFilterBcn = 0x90008886u, kEthertypeFilterOther = 0x80008886u;
// Offload words by generation.
constexpr uint32_t kOffloadsJ23Family = 0x0FFFE05Du, kOffloadsJ23Rev2 = 0x7FFFE05Du, kOffloadsJ47 = 0x5FFFE05Du;
constexpr uint32_t kOffloadsOther = 0x0010205Du;
constexpr uint64_t kFirstOffloadMac = KEP_MAC_TYPE_10G_J23, kLastOffloadMac = 0x30063u;
constexpr uint8_t kJ23OffloadRevision = 2;

void Put(void *Out, uint32_t Value)
{
    if (Out != nullptr) {
        std::memcpy(Out, &Value, sizeof(Value));
    }
}
} // namespace

uint32_t _KepTeskGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry)
{
    const uint32_t dword = Read(Handle, kRssTable + 4 * ((Entry / 4) % kRssTableDwords));
    return (dword >> (8 * (Entry % 4))) & 0xFu;
}

KEP_STATUS _KepTeskSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Filters)
{
    return Write(Handle, kWakeUpFilterControl, Filters);
}

KEP_STATUS _KepTeskClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle)
{
    return Write(Handle, kWakeUpStatus, 0xFFFFFFFFu);
}

KEP_STATUS _KepTeskGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Status)
{
    if (Status == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Status = Read(Handle, kWakeUpStatus);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetTagParserConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *First, void *Second,
                                      void *Number0, void *Number1, void *Number2)
{
    uint32_t first = 0, second = 0, number0 = 0, number1 = 0, number2 = 0;
    if (Kind == kTagKindOuter || Kind == kTagKindInner || Kind == kTagKindSia) {
        const uint32_t base = Kind == kTagKindOuter ? kTagOuter : Kind == kTagKindInner ? kTagInner : kTagSia;
        first = Read(Handle, base);
        second = Read(Handle, base + 4);
        number0 = Kind == kTagKindInner ? 19 : 18;
        if (Kind == kTagKindSia) {
            number1 = 16;
            number2 = 17;
        }
    }
    Put(First, first);
    Put(Second, second);
    Put(Number0, number0);
    Put(Number1, number1);
    Put(Number2, number2);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetDoubleVlan(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    const uint32_t dma = Read(Handle, kTxDmaControl), ext = Read(Handle, kCtrlExt);
    const bool both = (dma & kTxDmaDoubleVlan) != 0 && (ext & kCtrlExtDoubleVlan) != 0;
    const bool neither = (dma & kTxDmaDoubleVlan) == 0 && (ext & kCtrlExtDoubleVlan) == 0;
    if (Enable && !both) {
        (void)Write(Handle, kTxDmaControl, dma | kTxDmaDoubleVlan);
        (void)Write(Handle, kCtrlExt, ext | kCtrlExtDoubleVlan);
    } else if (!Enable && !neither) {
        (void)Write(Handle, kTxDmaControl, dma & ~kTxDmaDoubleVlan);
        (void)Write(Handle, kCtrlExt, ext & ~kCtrlExtDoubleVlan);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetSiaTagParserConfig(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Second)
{
    if (Read(Handle, kTagSia) != First) {
        (void)Write(Handle, kTagSia, First);
    }
    if (Read(Handle, kTagSia + 4) != Second) {
        (void)Write(Handle, kTagSia + 4, Second);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetVxlanUdpPort(KEP_ADAPTER_HANDLE Handle, uint16_t Port)
{
    return Write(Handle, kVxlanPort, Port);
}

KEP_STATUS _KepTeskInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t offloads = kOffloadsOther;
    if (adapter->MacType >= kFirstOffloadMac && adapter->MacType <= kLastOffloadMac) {
        offloads = kOffloadsJ23Family;
        if (adapter->MacType == KEP_MAC_TYPE_10G_J23 && adapter->RevisionId == kJ23OffloadRevision) {
            offloads = kOffloadsJ23Rev2;
        } else if (adapter->MacType == KEP_MAC_TYPE_10G_J47) {
            offloads = kOffloadsJ47;
        }
    }
    adapter->ApiState.SupportedOffloads = offloads;
    return KEP_SUCCESS;
}

// The bring-up's default capabilities: the offload word of the generation.
void _KepTeskSetDefaultCapabilities(KEP_ADAPTER_STRUCTURE *Adapter)
{
    (void)_KepTeskInitOffloadCapabilities(Adapter);
}

KEP_STATUS KepTeskEnableRxFcoeFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering KepTeskEnableRxFcoeFiltering\n");
    if (_KepTeskGetAdapter(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t entries = J47AndLater(Handle) ? kFcoeRedirectionEntriesJ47 : kFcoeRedirectionEntriesLow;
    if (!Enable) {
        for (uint32_t i = 0; i < entries; i++) {
            (void)Write(Handle, kFcoeRedirection + 4 * i, 0);
        }
        (void)Write(Handle, kFcoeEthertypeFilter, Read(Handle, kFcoeEthertypeFilter) & kFcoeEthertypeKeep);
        (void)Modify(Handle, kFcoeRedirectionControl, 0x1u, 0);
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < entries && status == KEP_SUCCESS; i++) {
        status = Write(Handle, kFcoeRedirection + 4 * i, i % kFcoeRedirectionEntriesLow);
    }
    (void)Write(Handle, kFcoeEthertypeFilter, kFcoeEthertypeValue);
    (void)Modify(Handle, kFcoeReceiveControl, kFcoeReceiveControlClear, 0);
    (void)Write(Handle, kFcoeRedirectionControl, 1);
    return status;
}

KEP_STATUS _KepTeskSetFcoeLegacyMode(KEP_ADAPTER_HANDLE Handle, bool Legacy)
{
    if (Legacy) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Testing FCoE in LEGACY mode.");
    }
    (void)Write(Handle, kFcoeRedirectionControl, Legacy ? kFcoeLegacy : 1u);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetPacketBufferRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t *Start, uint32_t *End)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Start == nullptr || End == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Kind == 3 || Kind == 4) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t receive = interface->RxPacketBufferSize / 4;
    *Start = Kind == 0 ? 0 : receive;
    *End = Kind == 0 ? receive : receive + interface->TxPacketBufferSize / 4;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetPacketBufferRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepTeskGetPacketBufferRegion(Handle, Transmit ? 1u : 0u, Start, End);
}

KEP_STATUS _KepTeskGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool TransmitPart, uint32_t *Start, uint32_t *End)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Start == nullptr || End == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t receive = interface->RxQueueMemorySize / 4;
    *Start = TransmitPart ? receive : 0;
    *End = TransmitPart ? receive + interface->TxQueueMemorySize / 4 : receive;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The flags and the payload length may change without a new context.
    KepStorePacketContext(adapter, Context, KEP_PACKET_CONTEXT_SKIP_FLAGS | KEP_PACKET_CONTEXT_SKIP_PAYLOAD);
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetIpsecSaCount(KEP_ADAPTER_HANDLE Handle, void *)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    const uint32_t size = KepGetMaxIpsecSaCount(Handle);
    if (adapter == nullptr || adapter->IpsecSaTable.Entries == nullptr || size == 0) {
        return 0;
    }
    static const KEP_IPSEC_SA_ENTRY kEmpty = {};
    for (uint32_t i = 0; i < size; i++) {
        if (std::memcmp(&adapter->IpsecSaTable.Entries[i], &kEmpty, sizeof(kEmpty)) == 0) {
            return i + 1;
        }
    }
    return size;
}

KEP_STATUS _KepTeskSetupEthertypeFilter(KEP_ADAPTER_HANDLE Handle, uint8_t Queue, uint8_t Filter, uint16_t Ethertype,
                                        uint8_t Enable)
{
    const uint32_t filters = KepGetFilterCount(Handle, KEP_FILTER_KIND_ETHERTYPE);
    const uint32_t queues = KepGetRxQueueCount(Handle);
    if (IsJ21(Handle) || filters == 0 || queues == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t filter = Filter % filters, queue = Queue % queues;
    if (Enable == 0) {
        (void)Write(Handle, kBcnConfig, 0);
        (void)Write(Handle, kBcnControl, 0);
        (void)Write(Handle, kEthertypeQueueFilter + 4 * filter, 0);
        return KEP_SUCCESS;
    }
    if (Ethertype == kEthertypeBcn) {
        (void)Modify(Handle, kBcnConfig, 0xFFFF0000u, static_cast<uint32_t>(kEthertypeBcn) << 16);
        (void)Modify(Handle, kBcnControl, 0x800000FFu, 0xFFu);
        KepDebugPrint(KEP_DEBUG_FLASH, "Queue %d and filter %d for BCN\n", static_cast<int>(queue), static_cast<int>(filter));
        (void)Write(Handle, kEthertypeQueueFilter + 4 * filter, kEthertypeFilterBcn);
    } else {
        (void)Write(Handle, kEthertypeQueueFilter + 4 * filter, kEthertypeFilterOther);
    }
    (void)Modify(Handle, kEthertypeQueue + 4 * filter, 0x007F0000u, 0x80000000u | (queue << 16));
    return KEP_SUCCESS;
}

namespace {
constexpr uint32_t kDceClasses = 8;
constexpr uint32_t kDceTxControl = 0x2430, kDceTxBit = 0x40, kDceQueueControl = 0x5818, kDceQueueBit = 0x2;
constexpr uint32_t kDceArbitration = 0x8120, kDceArbitrationBits = 0xD;
constexpr uint32_t kDceTxMap = 0x3020, kDceRxMap = 0xC800, kDceMapValue = 0xFAC688u;
constexpr uint32_t kDceJ21TxControl = 0x3D00, kDceJ21RxControl = 0x50A0, kDceJ21RxBit = 0x80000000u;

// The transmit queue of traffic class i: 32i below 2, 16i + 32 below 4, 8i + 64 above.
uint32_t DceTxQueue(uint32_t Class)
{
    return Class < 2 ? 32 * Class : Class < 4 ? 16 * Class + 32 : 8 * Class + 64;
}

KEP_STATUS DceLayouts(KEP_ADAPTER_HANDLE Handle, uint32_t Layout)
{
    (void)_KepTeskSetTxFifoLayout(Handle, Layout);
    return _KepTeskSetRxFifoLayout(Handle, Layout);
}

KEP_STATUS DceDisable(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepFreeReceiveResources(Handle);
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *QueueCount)
{
    if (QueueCount != nullptr) {
        *QueueCount = kDceClasses;
    }
    if (!Enable) {
        (void)DceLayouts(Handle, 0);
        (void)Modify(Handle, kDceTxControl, 0, kDceTxBit);
        (void)Write(Handle, kDceTxMap, 0);
        (void)Write(Handle, kDceRxMap, 0);
        return DceDisable(Handle);
    }
    (void)DceLayouts(Handle, 1);
    (void)Modify(Handle, kDceTxControl, kDceTxBit, 0);
    (void)Modify(Handle, kDceQueueControl, 0, kDceQueueBit);
    (void)Modify(Handle, kDceArbitration, 0, kDceArbitrationBits);
    (void)KepSetTxDescriptorType(Handle, TESK_DESCRIPTOR_LEGACY);
    (void)KepSetRxDescriptorType(Handle, TESK_DESCRIPTOR_ADVANCED);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < kDceClasses; i++) {
        (void)KepSetCurrentTxQueue(Handle, DceTxQueue(i));
        status = KepSetCurrentRxQueue(Handle, 16 * i);
    }
    (void)Write(Handle, kDceTxMap, kDceMapValue);
    (void)Write(Handle, kDceRxMap, kDceMapValue);
    return status;
}

KEP_STATUS _KepTeskEnableDceModeJ21(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *QueueCount)
{
    if (QueueCount != nullptr) {
        *QueueCount = kDceClasses;
    }
    if (!Enable) {
        (void)DceLayouts(Handle, 0);
        (void)Modify(Handle, kDceJ21TxControl, 0, kDceTxBit);
        (void)Modify(Handle, kDceJ21RxControl, kDceJ21RxBit, 0);
        return DceDisable(Handle);
    }
    (void)DceLayouts(Handle, 1);
    (void)Modify(Handle, kDceJ21TxControl, kDceTxBit, 0);
    (void)Modify(Handle, kDceJ21RxControl, 0, kDceJ21RxBit);
    (void)KepSetTxDescriptorType(Handle, TESK_DESCRIPTOR_LEGACY);
    (void)KepSetRxDescriptorType(Handle, TESK_DESCRIPTOR_ADVANCED);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < kDceClasses; i++) {
        (void)KepSetCurrentTxQueue(Handle, 4 * i);
        status = KepSetCurrentRxQueue(Handle, 8 * i);
    }
    return status;
}

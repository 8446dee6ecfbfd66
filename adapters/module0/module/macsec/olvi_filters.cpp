// Receive filters of the 1-gigabit module: the BCN tag offload, the
// EtherType queue filters, the five-tuple filters with their default
// configuration, the packet-context update, receive addresses, wake-up
// filters and the filter and SA counts.
#include <cstring>

#include "fumo_api.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keppacketcontext.h"
#include "olvi_i.h"
#include "olvi_offload.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kEthertypeFilters = 8;
constexpr uint32_t kTupleFilters = 8;
constexpr uint32_t kBcnExtendedControl = 0x20000000u;   // bit 29 of 0x18
constexpr uint32_t kBcnControlKeep = 0x7FFFFFFCu;
constexpr uint32_t kBcnControlBits = 0x3u;
constexpr uint32_t kBcnControlOff = 0x80000003u;
constexpr uint32_t kBcnEthertypeValue = 0x88860000u;
constexpr uint32_t kBcnEthertypeEnable = 0x88860001u;
constexpr uint32_t kBcnFilterBase = 0xB4008886u;
constexpr uint32_t kEthertypeFilterBase = 0xA4000000u;
constexpr uint32_t kQueueShift = 16;

constexpr uint32_t kTupleProtocolMask = 0x10000000u;    // bit 28 of the protocol register
constexpr uint32_t kTupleSizeBit = 0x100u;
constexpr uint32_t kTuplePortKeep = 0x0FFC0000u;        // bits 18-27
constexpr uint32_t kTuplePortFlag = 0x20000u;           // bit 17
constexpr uint32_t kTuplePriorityShift = 29;
constexpr uint32_t kTupleControlValue = 0x81FFFu;
constexpr uint32_t kTupleClearPortKeep = 0x0FFE0000u;
constexpr uint32_t kTupleClearControl = 0x7FFFFu;      // bits 0-18
constexpr uint8_t kTupleFlagBit3 = 0x8u;
constexpr uint8_t kTupleFlagBit4 = 0x10u;
constexpr uint32_t kProtocolOfKind[] = {6u, 0x11u, 0x84u};   // TCP, UDP, SCTP


constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

uint16_t NetworkOrder(uint16_t Port) { return static_cast<uint16_t>(Port << 8 | Port >> 8); }

} // namespace

KEP_STATUS _KepOlviSetupBcnTagOffload(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool mac64 = adapter->MacType == KEP_MAC_TYPE_1G_64;
    if (Enable) {
        if (!mac64) {
            return KEP_STATUS_FEATURE_NOT_SUPPORTED;
        }
        OlviModify32(Handle, OLVI_REG_EXTENDED_CONTROL, 0, kBcnExtendedControl);
        (void)OlviWrite32(Handle, OLVI_REG_BCN_CONTROL,
                          (OlviRead32(Handle, OLVI_REG_BCN_CONTROL) & kBcnControlKeep) | kBcnControlBits);
        OlviModify32(Handle, OLVI_REG_BCN_ETHERTYPE, 0, kBcnEthertypeValue);
    } else if (mac64) {
        OlviModify32(Handle, OLVI_REG_EXTENDED_CONTROL, kBcnExtendedControl, 0);
        OlviModify32(Handle, OLVI_REG_BCN_CONTROL, kBcnControlOff, 0);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupEthertypeFilter(KEP_ADAPTER_HANDLE Handle, uint8_t Queue, uint8_t Filter, uint16_t Ethertype,
                                        uint8_t Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t queues = KepGetRxQueueCount(Handle);
    const uint32_t filters = KepGetFilterCount(Handle, KEP_FILTER_KIND_ETHERTYPE);
    if (adapter->MacType != KEP_MAC_TYPE_1G_64 || queues == 0 || filters == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t value = 0;
    if (Enable == 0) {
        (void)OlviWrite32(Handle, OLVI_REG_BCN_ETHERTYPE, 0);
        (void)OlviWrite32(Handle, OLVI_REG_BCN_CONTROL, 0);
    } else if (Ethertype == OLVI_BCN_ETHERTYPE) {
        (void)OlviWrite32(Handle, OLVI_REG_BCN_ETHERTYPE, kBcnEthertypeEnable);
        (void)OlviWrite32(Handle, OLVI_REG_BCN_CONTROL, kBcnControlBits);
        KepDebugPrint(KEP_DEBUG_DIAG, "Queue %d and filter %d for BCN\n", Queue, Filter);
        value = kBcnFilterBase + ((Queue % queues) << kQueueShift);
    } else {
        value = kEthertypeFilterBase | ((Queue % queues) << kQueueShift) | Ethertype;
    }
    (void)OlviWrite32(Handle, OLVI_REG_ETHERTYPE_FILTER + 4 * (Filter % filters), value);
    return KEP_SUCCESS;
}

void _KepOlviClearTupleFilter(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    (void)OlviWrite32(Handle, OLVI_REG_TUPLE_PROTOCOL + 4 * Index, 0);
    (void)OlviWrite32(Handle, OLVI_REG_TUPLE_PORT + 4 * Index,
                      OlviRead32(Handle, OLVI_REG_TUPLE_PORT + 4 * Index) & kTupleClearPortKeep);
    OlviModify32(Handle, OLVI_REG_TUPLE_CONTROL + 4 * Index, kTupleClearControl, 0);
}

KEP_STATUS _KepOlviSetupTupleFilters(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t count = KepGetFilterCount(Handle, KEP_FILTER_KIND_FIVE_TUPLE);
    KepDebugPrint(KEP_DEBUG_ENTRY, "In function _KepOlviSetupTupleFilters\n");
    const KEP_TUPLE_FILTER_CONFIGURATION &configuration = adapter->ApiState.TupleFilters;
    if (Enable && configuration.Filters == nullptr) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (!Enable) {
        for (uint32_t i = 0; i < count; i++) {
            _KepOlviClearTupleFilter(Handle, i);
        }
        return KEP_SUCCESS;
    }
    if (configuration.ClearFirst != 0) {
        for (uint32_t i = 0; i < count; i++) {
            _KepOlviClearTupleFilter(Handle, i);
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const KEP_TUPLE_FILTER_ENTRY &entry = configuration.Filters[i];
        if (entry.DisabledFlag != 0) {
            _KepOlviClearTupleFilter(Handle, i);
            continue;
        }
        if (entry.DestinationPort == 0) {
            continue;
        }
        uint32_t protocol = OlviRead32(Handle, OLVI_REG_TUPLE_PROTOCOL + 4 * i) & ~kTupleProtocolMask;
        if (entry.Kind < sizeof kProtocolOfKind / sizeof kProtocolOfKind[0]) {
            protocol |= kProtocolOfKind[entry.Kind];
        }
        if ((entry.Mask & kTupleFlagBit4) != 0) {
            protocol |= kTupleProtocolMask;
        }
        if (entry.PoolFlag != 0) {
            protocol |= kTupleSizeBit;
        }
        protocol |= static_cast<uint32_t>(entry.Queue) << kQueueShift;
        (void)OlviWrite32(Handle, OLVI_REG_TUPLE_PROTOCOL + 4 * i, protocol);

        uint32_t port = OlviRead32(Handle, OLVI_REG_TUPLE_PORT + 4 * i) & kTuplePortKeep;
        port |= static_cast<uint32_t>(entry.Priority & 0x7u) << kTuplePriorityShift;
        port |= NetworkOrder(entry.DestinationPort);
        if ((entry.Mask & kTupleFlagBit3) != 0) {
            port |= kTuplePortFlag;
        }
        (void)OlviWrite32(Handle, OLVI_REG_TUPLE_PORT + 4 * i, port);
        OlviModify32(Handle, OLVI_REG_TUPLE_CONTROL + 4 * i, 0, kTupleControlValue);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = KepGetFilterCount(Handle, KEP_FILTER_KIND_FIVE_TUPLE);
    if (count == 0) {
        return KEP_SUCCESS;
    }
    const size_t bytes = static_cast<size_t>(count) * sizeof(KEP_TUPLE_FILTER_ENTRY);
    auto *filters = static_cast<KEP_TUPLE_FILTER_ENTRY *>(KEP_ALLOCATE(bytes));
    if (filters == nullptr) {
        return KEP_SUCCESS;
    }
    std::memset(filters, 0, bytes);
    KEP_TUPLE_FILTER_ENTRY &first = filters[0];
    first.SourceAddress = 20;
    first.DestinationAddress = 21;
    first.SourcePort = 20;
    first.DestinationPort = 21;
    first.Kind = KEP_LAYER4_KIND_TCP;
    first.Queue = 1;
    first.Mask = 0;
    first.Priority = 1;
    first.PoolFlag = 1;
    first.DisabledFlag = 1;
    KEP_TUPLE_FILTER_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof configuration);
    configuration.Filters = filters;
    configuration.ClearFirst = 1;
    (void)KepSetTupleFilterConfiguration(Handle, &configuration, true);
    KEP_FREE(filters);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The flags may change without a new context; above MAC id 62 the
    // payload length too.
    const uint32_t skipped = KEP_PACKET_CONTEXT_SKIP_FLAGS |
                             (adapter->MacType > KEP_MAC_TYPE_1G_62 ? KEP_PACKET_CONTEXT_SKIP_PAYLOAD : 0u);
    KepStorePacketContext(adapter, Context, skipped);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Address)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool wide = adapter->MacType == KEP_MAC_TYPE_1G_64 || adapter->MacType > KEP_MAC_TYPE_1G_65;
    if (Index >= (wide ? 24u : 8u)) {
        return KEP_INVALID_PARAMETER;
    }
    return static_cast<KEP_STATUS>(fumo_rar_set(&interface->Hw, Address, Index));
}

bool _KepOlviIsReceiveAddressPresent(KEP_ADAPTER_HANDLE Handle, void *Address, uint32_t Pool)
{
    if (Address == nullptr) {
        return false;
    }
    uint32_t pools = 0;
    uint32_t stride = 0;
    bool flag = false;
    (void)KepGetQorvixPoolInfo(Handle, &pools, &stride, &flag);
    const uint32_t count = KepGetReceiveAddressCount(Handle);
    for (uint32_t i = 0; i < count; i++) {
        uint8_t mac[6] = {};
        uint32_t pool = 0;
        bool valid = false;
        // The read answers 1 after a successful read as well: only its
        // outputs count.
        (void)KepGetReceiveAddress(Handle, i, mac, &pool, &valid);
        if (!valid) {
            continue;
        }
        const bool samePool = pool == Pool || (stride != 0 && pool == Pool % stride);
        if (samePool && std::memcmp(mac, Address, sizeof mac) == 0) {
            return valid;
        }
    }
    return false;
}

KEP_STATUS _KepOlviSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    return OlviWrite32(Handle, OLVI_REG_WAKEUP_FILTERS, Value);
}

KEP_STATUS _KepOlviClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle)
{
    return OlviWrite32(Handle, OLVI_REG_WAKEUP_STATUS, kAllOnes);
}

KEP_STATUS _KepOlviGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepReadMacRegister32(Handle, OLVI_REG_WAKEUP_STATUS, Value);
}

uint32_t _KepOlviGetMaxIpsecSaCount(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr && adapter->MacType >= KEP_MAC_TYPE_1G_64 ? OLVI_IPS_MAX_SA : 0u;
}

uint32_t _KepOlviGetIpsecSaCount(KEP_ADAPTER_HANDLE Handle, void *)
{
    return (OlviRead32(Handle, OLVI_IPS_RX_CONTROL) >> 8) & 0x1FFu;
}

uint32_t _KepOlviGetFilterCount(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    if (Kind == KEP_FILTER_KIND_ETHERTYPE) {
        return kEthertypeFilters;
    }
    if (Kind == KEP_FILTER_KIND_FIVE_TUPLE && adapter->MacType > KEP_MAC_TYPE_1G_65) {
        return kTupleFilters;
    }
    return 0;
}

// Configuration records with arrays of their own: the IPsec SA table and the
// five-tuple and flow-steering filter configurations. The records are copied
// in and out whole; the adapter keeps its own arrays, and the filter records
// get ten packet descriptions that avoid every configured filter.
#include <cstring>

#include "device_entry_i.h"
#include "device_records_i.h"
#include "kepoffload.h"
#include "kepos_memory.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;
constexpr uint32_t kTupleCandidateLimit = 2000;
constexpr uint32_t kGorlanceCandidateLimit = 8000;
// MAC types above this one give every five-tuple description the kind 0.
constexpr uint64_t kLastMacTypeWithTupleKinds = 65;
constexpr uint16_t kIpv4FlexibleWord = 0x0800;

// Candidate j of the default value search: (d, e).
struct Candidate {
    uint32_t D;
    uint32_t E;
};

Candidate CandidateAt(uint32_t J)
{
    static const uint32_t kSteps[8] = {1, 7, 11, 13, 17, 19, 23, 29};
    uint32_t a = J == 0 ? 1 : kSteps[J % 8];
    uint32_t b = J == 0 ? 7 : kSteps[(J + 1) % 8];
    uint32_t offset = 30 * (J + 1);
    return Candidate{(a + offset) % 65536, (b + offset) % 65536};
}

// The first word of each address field takes part in the collision test.
uint32_t SourceWord(const KEP_TUPLE_FILTER_ENTRY &Entry) { return Entry.SourceAddress; }
uint32_t DestinationWord(const KEP_TUPLE_FILTER_ENTRY &Entry) { return Entry.DestinationAddress; }
uint32_t SourceWord(const KEP_GORLANCE_FILTER_ENTRY &Entry) { return Entry.SourceAddress[0]; }
uint32_t DestinationWord(const KEP_GORLANCE_FILTER_ENTRY &Entry) { return Entry.DestinationAddress[0]; }

template <typename Entry>
bool IsUsedByAFilter(const Entry *Filters, uint32_t Count, Candidate C)
{
    for (uint32_t i = 0; i < Count; i++) {
        const Entry &f = Filters[i];
        if (SourceWord(f) == C.D || DestinationWord(f) == C.E || f.SourcePort == C.D || f.DestinationPort == C.E) {
            return true;
        }
    }
    return false;
}

void Describe(KEP_TUPLE_FILTER_ENTRY *Description, uint32_t Index, Candidate C, uint64_t MacType)
{
    std::memset(Description, 0, sizeof(*Description));
    Description->SourceAddress = C.D;
    Description->DestinationAddress = C.E;
    Description->SourcePort = static_cast<uint16_t>(C.D);
    Description->DestinationPort = static_cast<uint16_t>(C.E);
    Description->Kind = MacType > kLastMacTypeWithTupleKinds ? 0 : static_cast<uint8_t>(Index % 3);
}

void Describe(KEP_GORLANCE_FILTER_ENTRY *Description, uint32_t Index, Candidate C, uint64_t)
{
    std::memset(Description, 0, sizeof(*Description));
    Description->VlanId = 1;
    Description->SourceAddress[3] = C.D;
    Description->DestinationAddress[3] = C.E;
    Description->SourcePort = static_cast<uint16_t>(C.D);
    Description->DestinationPort = static_cast<uint16_t>(C.E);
    Description->FlexibleWord = kIpv4FlexibleWord;
    Description->Kind = static_cast<uint8_t>(Index % 3);
}

template <typename Configuration>
void FillPacketDescriptions(Configuration *Record, uint32_t Count, uint32_t CandidateLimit, uint64_t MacType)
{
    uint32_t filled = 0;
    for (uint32_t j = 0; j < CandidateLimit && filled < KEP_DEFAULT_PACKET_DESCRIPTION_COUNT; j++) {
        Candidate c = CandidateAt(j);
        if (!IsUsedByAFilter(Record->Filters, Count, c)) {
            Describe(&Record->PacketDescriptions[filled], filled, c, MacType);
            filled++;
        }
    }
}

template <typename Configuration>
KEP_STATUS SetFilterConfiguration(KEP_ADAPTER_HANDLE Handle, const Configuration *Source, bool Allocate,
                                  uint32_t Kind, uint32_t CandidateLimit, Configuration KEP_ADAPTER_API_STATE::*Field)
{
    using Entry = std::remove_pointer_t<decltype(Source->Filters)>;
    uint32_t count = KepGetFilterCount(Handle, Kind);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Source == nullptr) {
        return kRefused;
    }
    Configuration *own = &(record->ApiState.*Field);
    Entry *filters = own->Filters;
    if (filters == nullptr) {
        if (!Allocate) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        filters = static_cast<Entry *>(KEP_ALLOCATE(static_cast<size_t>(count) * sizeof(Entry)));
        if (filters == nullptr) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
    }
    *own = *Source;
    own->Filters = filters;
    if (!Allocate) {
        return KEP_SUCCESS;
    }
    if (Source->Filters == nullptr) {
        return kRefused;
    }
    std::memcpy(filters, Source->Filters, static_cast<size_t>(count) * sizeof(Entry));
    FillPacketDescriptions(own, count, CandidateLimit, record->MacType);
    return KEP_SUCCESS;
}

template <typename Configuration>
KEP_STATUS GetFilterConfiguration(KEP_ADAPTER_HANDLE Handle, Configuration *Destination, uint32_t Kind,
                                  Configuration KEP_ADAPTER_API_STATE::*Field)
{
    using Entry = std::remove_pointer_t<decltype(Destination->Filters)>;
    uint32_t count = KepGetFilterCount(Handle, Kind);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Destination == nullptr) {
        return kRefused;
    }
    Entry *callerFilters = Destination->Filters;
    const Configuration *own = &(record->ApiState.*Field);
    *Destination = *own;
    if (callerFilters != nullptr && own->Filters != nullptr) {
        std::memcpy(callerFilters, own->Filters, static_cast<size_t>(count) * sizeof(Entry));
    }
    Destination->Filters = callerFilters;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS KepSetIpsecSaTable(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_TABLE *Header)
{
    uint32_t count = KepGetMaxIpsecSaCount(Handle);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Header == nullptr) {
        return kRefused;
    }
    KEP_IPSEC_SA_ENTRY *entries = record->IpsecSaTable.Entries;
    if (entries == nullptr) {
        entries = static_cast<KEP_IPSEC_SA_ENTRY *>(KEP_ALLOCATE(static_cast<size_t>(count) * sizeof(*entries)));
        if (entries == nullptr) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
    }
    record->IpsecSaTable = *Header;
    record->IpsecSaTable.Entries = entries;
    if (Header->Entries != nullptr) {
        std::memcpy(entries, Header->Entries, static_cast<size_t>(count) * sizeof(*entries));
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepGetIpsecSaTable(KEP_ADAPTER_HANDLE Handle, KEP_IPSEC_SA_TABLE *Header)
{
    uint32_t count = KepGetMaxIpsecSaCount(Handle);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Header == nullptr) {
        return kRefused;
    }
    KEP_IPSEC_SA_ENTRY *callerEntries = Header->Entries;
    *Header = record->IpsecSaTable;
    if (callerEntries != nullptr && record->IpsecSaTable.Entries != nullptr) {
        std::memcpy(callerEntries, record->IpsecSaTable.Entries, static_cast<size_t>(count) * sizeof(*callerEntries));
    }
    Header->Entries = callerEntries;
    return KEP_SUCCESS;
}

KEP_STATUS KepSetTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle,
                                          const KEP_TUPLE_FILTER_CONFIGURATION *Configuration, bool Allocate)
{
    return SetFilterConfiguration(Handle, Configuration, Allocate, KEP_FILTER_KIND_FIVE_TUPLE, kTupleCandidateLimit,
                                  &KEP_ADAPTER_API_STATE::TupleFilters);
}

KEP_STATUS KepGetTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_TUPLE_FILTER_CONFIGURATION *Configuration)
{
    return GetFilterConfiguration(Handle, Configuration, KEP_FILTER_KIND_FIVE_TUPLE,
                                  &KEP_ADAPTER_API_STATE::TupleFilters);
}

KEP_STATUS KepSetGorlanceConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_GORLANCE_CONFIGURATION *Configuration,
                                       bool Allocate)
{
    return SetFilterConfiguration(Handle, Configuration, Allocate, KEP_FILTER_KIND_FLOW_STEERING,
                                  kGorlanceCandidateLimit, &KEP_ADAPTER_API_STATE::GorlanceFilters);
}

KEP_STATUS KepGetGorlanceConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_GORLANCE_CONFIGURATION *Configuration)
{
    return GetFilterConfiguration(Handle, Configuration, KEP_FILTER_KIND_FLOW_STEERING,
                                  &KEP_ADAPTER_API_STATE::GorlanceFilters);
}

void _KepReleaseAdapterRecords(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_FREE(Adapter->IpsecSaTable.Entries);
    Adapter->IpsecSaTable.Entries = nullptr;
    KEP_FREE(Adapter->ApiState.TupleFilters.Filters);
    Adapter->ApiState.TupleFilters.Filters = nullptr;
    KEP_FREE(Adapter->ApiState.GorlanceFilters.Filters);
    Adapter->ApiState.GorlanceFilters.Filters = nullptr;
}

// Random IPsec SA and five-tuple filter tables for the offload tests: the
// entries a test added since the table it installed last get random keys
// and fixed bookkeeping words, the entries it dropped are zeroed, and the
// table is installed again. The access layer keeps the copy of the last
// table that tells which is which.
#include <cstring>

#include "broxsupport.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {

// The SA count of the adapters whose SA index takes all eight bits.
constexpr uint32_t kFullIndexSaCount = 256;
constexpr uint32_t kSaIndexMask = 0x7F;
// Words of an SA entry: 0 random, 1-4 the key, 8 the index, 9 random,
// 10 the layer-4 kind, 11 and 12 the entry number; bytes 52 and 53 zero.
constexpr uint32_t kSaKeyFirst = 1;
constexpr uint32_t kSaKeyWords = 4;
constexpr uint32_t kSaIndexWord = 8;
constexpr uint32_t kSaSaltWord = 9;
constexpr uint32_t kSaKindWord = 10;
constexpr uint32_t kSaNumberWords[2] = {11, 12};
constexpr uint32_t kSaZeroBytes[2] = {52, 53};
constexpr uint32_t kLayer4Kinds = 3;
constexpr uint32_t kTuplePriorityRange = 7;
constexpr uint32_t kTupleMaskRange = 31;

void FillSaEntry(KEP_IPSEC_SA_ENTRY *Entry, uint32_t Index, bool FullIndex)
{
    Entry->Words[0] = _BroxRandom();
    for (uint32_t word = kSaKeyFirst; word < kSaKeyFirst + kSaKeyWords; word++) {
        Entry->Words[word] = _BroxRandom();
    }
    Entry->Words[kSaIndexWord] = FullIndex ? _BroxRandom() : _BroxRandom() & kSaIndexMask;
    Entry->Words[kSaSaltWord] = _BroxRandom();
    Entry->Words[kSaKindWord] = Index % kLayer4Kinds;
    Entry->Words[kSaNumberWords[0]] = Index;
    Entry->Words[kSaNumberWords[1]] = Index;
    uint8_t *bytes = reinterpret_cast<uint8_t *>(Entry->Words);
    for (uint32_t byte : kSaZeroBytes) {
        bytes[byte] = 0;
    }
}

void FillTupleEntry(KEP_TUPLE_FILTER_ENTRY *Entry, uint32_t Index, uint32_t Queues)
{
    Entry->SourceAddress = _BroxRandom();
    Entry->DestinationAddress = _BroxRandom();
    Entry->SourcePort = static_cast<uint16_t>(_BroxRandom());
    Entry->DestinationPort = static_cast<uint16_t>(_BroxRandom());
    Entry->Kind = static_cast<uint8_t>(Index % kLayer4Kinds);
    Entry->Queue = static_cast<uint8_t>(Index % (Queues != 0 ? Queues : 1));
    Entry->Mask = static_cast<uint8_t>(Index % kTupleMaskRange);
    Entry->Priority = static_cast<uint8_t>(Index % kTuplePriorityRange + 1);
    Entry->PoolFlag = 1;
}

// Zeroes the entries from Used up to Installed and fills those from
// Installed up to Used.
template <typename Entry, typename Fill>
void Update(Entry *Entries, uint32_t Used, uint32_t Installed, Fill FillEntry)
{
    for (uint32_t i = Used; i < Installed; i++) {
        std::memset(&Entries[i], 0, sizeof(Entry));
    }
    for (uint32_t i = Installed; i < Used; i++) {
        FillEntry(&Entries[i], i);
    }
}

}  // namespace

KEP_STATUS BroxFillIpSecSaTable(KEP_ADAPTER_HANDLE *Handle, KEP_IPSEC_SA_TABLE *Table)
{
    if (Handle == nullptr || Table == nullptr || Table->Entries == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t used = Table->EntryCount;
    if (used != 0) {
        KEP_IPSEC_SA_TABLE installed = {};
        (void)KepGetIpsecSaTable(*Handle, &installed);
        const bool fullIndex = KepGetMaxIpsecSaCount(*Handle) == kFullIndexSaCount;
        Update(Table->Entries, used, installed.EntryCount,
               [fullIndex](KEP_IPSEC_SA_ENTRY *Entry, uint32_t Index) { FillSaEntry(Entry, Index, fullIndex); });
    }
    (void)KepSetIpsecSaTable(*Handle, Table);
    return KEP_SUCCESS;
}

KEP_STATUS BroxFillTupleFilterTable(KEP_ADAPTER_HANDLE *Handle, KEP_TUPLE_FILTER_CONFIGURATION *Configuration)
{
    if (Handle == nullptr || Configuration == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t used = Configuration->UsedEntryCount;
    if (used != 0 && Configuration->Filters != nullptr) {
        KEP_TUPLE_FILTER_CONFIGURATION installed = {};
        (void)KepGetTupleFilterConfiguration(*Handle, &installed);
        const uint32_t queues = KepGetRxQueueCount(*Handle);
        Update(Configuration->Filters, used, installed.UsedEntryCount,
               [queues](KEP_TUPLE_FILTER_ENTRY *Entry, uint32_t Index) { FillTupleEntry(Entry, Index, queues); });
    } else if (used != 0) {
        const uint32_t filters = KepGetFilterCount(*Handle, KEP_FILTER_KIND_FIVE_TUPLE);
        Configuration->Filters =
            static_cast<KEP_TUPLE_FILTER_ENTRY *>(KEP_ALLOCATE(filters * sizeof(KEP_TUPLE_FILTER_ENTRY)));
    }
    (void)KepSetTupleFilterConfiguration(*Handle, Configuration, true);
    return KEP_SUCCESS;
}

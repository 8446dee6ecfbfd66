// The five-tuple and Gorlance filter set-ups of the library's offload
// tests. Both write the configuration records at the byte offsets the
// tests' layout gives (the named offsets below), through the
// little-endian helpers, and install them with the access layer.
#include <cstring>
#include <vector>

#include "broxtxrx_parameters.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "tesk_d_offloads.h"

namespace {

// ---- Five-tuple configuration ------------------------------------------------------------
constexpr uint32_t kTupleEnable = 10;      // byte
// Little-endian like the other multi-byte fields; the set-up stores kTupleRules here, so it must
// match the number of masks in kRuleMasks.
constexpr uint32_t kTupleRuleCount = 16;   // u16
// Protocols 0 to 2 select the dwords at offsets 20, 24 and 28.
constexpr uint32_t kTupleQueueTable = 20;  // u32 entries, by the entry's byte 12
constexpr uint16_t kTupleRules = 7;
// A five-tuple entry.
constexpr uint32_t kEntryFirstWord = 0, kEntrySecondWord = 4;  // u32
constexpr uint32_t kEntryFirstPort = 8, kEntrySecondPort = 10; // u16
constexpr uint32_t kEntryProtocol = 12, kEntryQueue = 13, kEntryMask = 14, kEntryRule = 15, kEntryPool = 16;
// The mask byte of each rule 1 to 7.
constexpr uint8_t kRuleMasks[kTupleRules] = {0x10, 0x0F, 0x0D, 0x0E, 0x0C, 0x04, 0x00};
constexpr uint32_t kRuleOne = 1, kRuleTwo = 2;
// Keeps the two halves of an entry apart: the second word is 0x100 above the first, and the ports
// use the same two values crosswise.
constexpr uint32_t kSecondOffset = 0x101;
constexpr uint32_t kProtocolKinds = 3;

uint8_t *Bytes(void *Record) { return static_cast<uint8_t *>(Record); }

// Derives the whole entry from its index, so a given index and queue count give the same written
// fields. With Index 8 and 4 queues: rule 2, mask 0x0F, words 9 and 0x109, ports 0x109 and 9,
// protocol 1, queue 0, pool byte 1. Bytes not written here keep what the caller left in them.
void FillTupleEntry(uint8_t *Entry, uint32_t Index, uint32_t QueueCount)
{
    // Cycles through rules 1 to 7, so rule - 1 stays inside kRuleMasks: index 6 gives rule 7 and
    // index 7 starts again at rule 1.
    const uint32_t rule = Index % kTupleRules + 1;
    Entry[kEntryRule] = static_cast<uint8_t>(rule);
    Entry[kEntryMask] = kRuleMasks[rule - 1];
    KepPutLe32(Entry + kEntryFirstWord, Index + 1);
    KepPutLe32(Entry + kEntrySecondWord, Index + kSecondOffset);
    KepPutLe16(Entry + kEntryFirstPort, static_cast<uint16_t>(Index + kSecondOffset));
    KepPutLe16(Entry + kEntrySecondPort, static_cast<uint16_t>(Index + 1));
    // Rule 1 gets protocol 0, rule 2 alternates between 1 and 2 with the index's parity, and the
    // rest take Index modulo 3. Index 1 (rule 2) gives 2 and index 8 (rule 2) gives 1. The result
    // stays below kProtocolKinds, which the caller relies on when it indexes by protocol.
    const uint32_t protocol = rule == kRuleTwo ? (Index & 1u) + 1 : rule == kRuleOne ? 0 : Index % kProtocolKinds;
    Entry[kEntryProtocol] = static_cast<uint8_t>(protocol);
    // Guards the modulo against a queue count of zero; the queue and pool bytes are then left as
    // they were.
    if (QueueCount != 0) {
        Entry[kEntryQueue] = static_cast<uint8_t>(Index % QueueCount);
        Entry[kEntryPool] = 1;
    }
}

// ---- Gorlance configuration --------------------------------------------------------------
constexpr uint32_t kGorlanceTablePackets = 8;   // byte
constexpr uint32_t kGorlanceFlagByte = 11;      // byte
constexpr uint32_t kGorlanceTableQueue = 20;    // u32
// A Gorlance entry (64 bytes).
constexpr uint32_t kGorlanceEntryBytes = sizeof(KEP_GORLANCE_FILTER_ENTRY);
constexpr uint32_t kGorlanceKind = 43;      // u16
constexpr uint32_t kGorlanceExtended = 50;  // u16
constexpr uint32_t kGorlanceReserved = 52;  // u32
constexpr uint32_t kGorlanceMode = 56;      // byte
constexpr uint32_t kGorlanceMark = 57;      // u16
constexpr uint32_t kGorlanceRemove = 58;    // byte
constexpr uint32_t kGorlanceTrailing = 60;  // u32
constexpr uint16_t kGorlanceKindValue = 13;
constexpr uint32_t kGorlanceTrailingValue = 0x400000;
constexpr uint32_t kInstallFailed = 1;

}  // namespace

// Works in the caller's record: the Filters array must hold at least as many entries as the
// adapter reports five-tuple filters, since the loop below runs to that count.
KEP_STATUS _BroxTeskSetupTupleFilters(BROX_ADAPTER_NODE *Node, KEP_TUPLE_FILTER_CONFIGURATION *Configuration)
{
    if (Node == nullptr || Configuration == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE);
    const uint32_t queues = KepGetRxQueueCount(handle);
    uint8_t *record = Bytes(Configuration);
    KepPutLe16(record + kTupleRuleCount, kTupleRules);
    // A null array is accepted when the adapter has no filters, because the loop then never
    // touches it.
    if (filters != 0 && Configuration->Filters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Remembers which protocols already have a queue table entry, so the first rule 2 filter of a
    // protocol decides its queue.
    std::vector<bool> tableSet(kProtocolKinds, false);
    for (uint32_t i = 0; i < filters; i++) {
        uint8_t *entry = Bytes(&Configuration->Filters[i]);
        FillTupleEntry(entry, i, queues);
        const uint8_t protocol = entry[kEntryProtocol];
        // Index 1 fills the slot of protocol 2 and index 8 that of protocol 1; index 15 is
        // protocol 2 again and is passed over. Rule 2 never yields protocol 0, so the dword at
        // offset 20 is not written here.
        if (entry[kEntryRule] == kRuleTwo && !tableSet[protocol]) {
            tableSet[protocol] = true;
            KepPutLe32(record + kTupleQueueTable + 4u * protocol, entry[kEntryQueue]);
        }
    }
    // The enable byte must be in the record before the install call below hands it over.
    record[kTupleEnable] = 1;
    return KepSetTupleFilterConfiguration(handle, Configuration, true);
}

KEP_STATUS _BroxTeskSetGorlanceFilters(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Parameters)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
    // Leaves before Parameters is changed or memory is taken, and guarantees that entries[0]
    // exists further down.
    if (filters == 0) {
        return kInstallFailed;
    }
    if (Parameters != nullptr) {
        // Replaces the whole offload field and does not add to it; the change remains when a later
        // step fails.
        static_cast<BROX_TXRX_PARAMETERS *>(Parameters)->EnableOffloads = TESK_DIAG_GORLANCE_OFFLOAD;
    }
    KEP_GORLANCE_CONFIGURATION configuration;
    // Fields that are not named below go to the access layer as zero.
    std::memset(&configuration, 0, sizeof(configuration));
    auto *entries = static_cast<KEP_GORLANCE_FILTER_ENTRY *>(KEP_ALLOCATE(filters * kGorlanceEntryBytes));
    if (entries == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Failed to allocate memory for Gorlance filters.\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    // Clears the remove byte of entry 0 and gives the other entries zeros apart from the remove
    // byte set below.
    std::memset(entries, 0, filters * kGorlanceEntryBytes);
    configuration.Filters = entries;
    uint8_t *first = Bytes(&entries[0]);
    first[kGorlanceMode] = Mode;
    // This 16-bit write at byte 57 also covers byte 58, the remove byte. The value 1 stores 01 00,
    // so entry 0 stays an active filter; a value above 0xFF would alter its remove byte.
    KepPutLe16(first + kGorlanceMark, 1);
    KepPutLe32(first + kGorlanceTrailing, kGorlanceTrailingValue);
    KepPutLe16(first + kGorlanceKind, kGorlanceKindValue);
    KepPutLe16(first + kGorlanceExtended, 0);
    KepPutLe32(first + kGorlanceReserved, 0);
    // Starts at 1 to spare the one real filter; with a single filter the loop does nothing.
    for (uint32_t i = 1; i < filters; i++) {
        Bytes(&entries[i])[kGorlanceRemove] = 1;
    }
    uint8_t *record = Bytes(&configuration);
    record[kGorlanceFlagByte] = 1;
    KepPutLe32(record + kGorlanceTableQueue, 0);
    record[kGorlanceTablePackets] = 1;
    const KEP_STATUS installed = KepSetGorlanceConfiguration(handle, &configuration, true);
    // The entries must live until the install has returned, and they are released whatever its
    // status.
    KEP_FREE(entries);
    // Folds every install error into 1, so callers cannot tell the causes apart.
    return installed != KEP_SUCCESS ? kInstallFailed : KEP_SUCCESS;
}

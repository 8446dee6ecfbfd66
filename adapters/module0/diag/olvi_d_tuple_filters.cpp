// The five-tuple filter set-up of the library's tuple offload test on the
// 1-gigabit ports that have five-tuple filters (MAC ids 66 and 67): every
// filter gets one of seven rules, its addresses, its destination port, its
// layer-4 kind and its queue, and the configuration is installed.
#include "kepoffload.h"
#include "kepstatus.h"
#include "olvi_d.h"

namespace {

constexpr uint8_t kRules = 7;
constexpr uint32_t kSecondAddressOffset = 0x101;
constexpr uint32_t kLayer4Kinds = 3;
// The mask byte of each rule 1 to 7.
constexpr uint8_t kRuleMasks[kRules] = {0x10, 0x08, 0x08, 0x10, 0x10, 0x10, 0x00};
constexpr uint8_t kRuleTwo = 2, kRuleThree = 3, kRuleSix = 6;

uint8_t Layer4KindOf(uint8_t Rule, uint32_t Index)
{
    if (Rule == kRuleThree) {
        return KEP_LAYER4_KIND_SCTP;
    }
    if (Rule == kRuleTwo || Rule == kRuleSix) {
        return KEP_LAYER4_KIND_UDP;
    }
    return static_cast<uint8_t>(Index % kLayer4Kinds);
}

} // namespace

KEP_STATUS _BroxOlviSetupTupleFilters(BROX_ADAPTER_NODE *Node, KEP_TUPLE_FILTER_CONFIGURATION *Configuration)
{
    if (Node == nullptr || Configuration == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE);
    uint32_t queues = KepGetRxQueueCount(handle);
    queues = queues != 0 ? queues : 1;
    if (filters != 0 && Configuration->Filters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Configuration->UsedEntryCount = kRules;
    for (uint32_t i = 0; i < filters; i++) {
        KEP_TUPLE_FILTER_ENTRY &entry = Configuration->Filters[i];
        const uint8_t rule = static_cast<uint8_t>(i % kRules + 1);
        entry.Priority = rule;
        entry.Mask = kRuleMasks[rule - 1];
        entry.SourceAddress = i + 1;
        entry.DestinationAddress = i + kSecondAddressOffset;
        entry.DestinationPort = static_cast<uint16_t>(i + 1);
        entry.Kind = Layer4KindOf(rule, i);
        if (rule == kRuleTwo || rule == kRuleThree) {
            // The kind's queue-table word takes the queue the entry held before.
            Configuration->QueueTable[entry.Kind] = entry.Queue;
        }
        entry.Queue = static_cast<uint8_t>(i % queues);
        entry.PoolFlag = 1;
    }
    Configuration->Enable = 1;
    return KepSetTupleFilterConfiguration(handle, Configuration, true);
}

// The generic statistics summary of the families whose hardware statistics
// hook gives the seven counters: packets received, CRC errors, packets
// discarded and packets transmitted, in that order.
#include "broxfamilyhooks.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "kepstatus.h"

KEP_STATUS _BroxGenericGetHwStatisticsSummary(BROX_ADAPTER_NODE *Node, uint64_t *Summary)
{
    if (Node == nullptr || Summary == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint64_t detailed[BROX_HW_STAT_COUNT] = {};
    const KEP_STATUS status = BroxGetHwStatistics(Node, detailed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    Summary[BROX_HW_SUMMARY_PACKETS_RECEIVED] = detailed[BROX_HW_STAT_PACKETS_RECEIVED];
    Summary[BROX_HW_SUMMARY_CRC_ERRORS] = detailed[BROX_HW_STAT_CRC_ERRORS];
    Summary[BROX_HW_SUMMARY_PACKETS_DISCARDED] = detailed[BROX_HW_STAT_PACKETS_DISCARDED];
    Summary[BROX_HW_SUMMARY_PACKETS_TRANSMITTED] = detailed[BROX_HW_STAT_PACKETS_TRANSMITTED];
    return KEP_SUCCESS;
}

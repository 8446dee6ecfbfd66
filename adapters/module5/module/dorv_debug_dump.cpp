// The firmware's internal-state dump of a 40-gigabit adapter: a cursor over
// the tables of one cluster, advanced one chunk per acquire until the
// firmware answers that the last table is done.
#include "dorv_aq_cmds.h"
#include "dorv_data_services.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
// The cluster of a type: the same number for 0-10. False when the type has none.
bool ClusterOf(uint32_t ClusterType, uint8_t *ClusterId)
{
    if (ClusterType > DORV_DEBUG_DUMP_LAST_CLUSTER) {
        return false;
    }
    *ClusterId = static_cast<uint8_t>(ClusterType);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Found the matching cluster ID %u for the cluster type %u\n", *ClusterId,
                  ClusterType);
    return true;
}

bool OutOfRange(uint32_t ClusterType)
{
    if (ClusterType <= DORV_DEBUG_DUMP_LAST_CLUSTER_TYPE) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cluster parameter value out of range\n");
    return true;
}

// One failed step of an acquire: the queue given back, the cursor closed.
KEP_STATUS Fail(KEP_ADAPTER_HANDLE Handle)
{
    (void)_KepDorvReleaseToolsAq(Handle);
    _KepDorvHw(Handle)->debug_dump_enabled = false;
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
} // namespace

KEP_STATUS _KepDorvIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE, uint32_t ClusterType, bool *Available)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    if (Available == nullptr || OutOfRange(ClusterType)) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t cluster = 0;
    *Available = ClusterOf(ClusterType, &cluster);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvInitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    if (OutOfRange(ClusterType)) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t cluster = 0;
    if (!ClusterOf(ClusterType, &cluster)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Couldn't find matching cluster ID for the cluster type %u\n",
                      ClusterType);
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    hw->debug_dump_enabled = true;
    hw->debug_dump_cluster_id = cluster;
    hw->debug_dump_table_id = 0;
    hw->debug_dump_next_index = 0;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Initialized debug dump for cluster id: %d\n", cluster);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *BufferSize, void *MoreData,
                                      void *TableId, void *NextIndex)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (!hw->debug_dump_enabled) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: FW debug dump disabled (initialization required)\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    auto *size = static_cast<uint32_t *>(BufferSize);
    auto *more = static_cast<bool *>(MoreData);
    auto *tableOut = static_cast<uint8_t *>(TableId);
    auto *indexOut = static_cast<uint32_t *>(NextIndex);
    if (Buffer == nullptr || size == nullptr || *size == 0 || more == nullptr || tableOut == nullptr ||
        indexOut == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        hw->debug_dump_enabled = false;
        return status;
    }
    *more = false;
    const uint16_t room = static_cast<uint16_t>(*size < DORV_AQ_BUFFER_SIZE ? *size : DORV_AQ_BUFFER_SIZE);
    uint16_t length = 0;
    uint8_t nextTable = 0;
    uint32_t nextIndex = 0;
    if (dorv_aq_debug_dump(hw, hw->debug_dump_cluster_id, hw->debug_dump_table_id, hw->debug_dump_next_index, room,
                           Buffer, &length, &nextTable, &nextIndex, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Debug dump AQ error: %X\n", hw->aq.asq_last_status);
        return Fail(Handle);
    }
    *size = length;
    if (nextTable == hw->debug_dump_table_id && nextIndex == hw->debug_dump_next_index) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Neither NextTableId nor NextIndex was incremented\n");
        return Fail(Handle);
    }
    if (nextIndex == DORV_DEBUG_DUMP_END_OF_TABLE && nextTable == DORV_DEBUG_DUMP_LAST_TABLE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Completed FW debug dump\n");
    } else {
        *more = true;
    }
    if (nextIndex != DORV_DEBUG_DUMP_END_OF_TABLE) {
        hw->debug_dump_table_id = nextTable;
        hw->debug_dump_next_index = nextIndex;
    } else if (nextTable == hw->debug_dump_table_id) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: NextTableId was not incremented\n");
        return Fail(Handle);
    } else {
        // The table is done: the next one starts at its first index.
        hw->debug_dump_table_id = nextTable;
        hw->debug_dump_next_index = nextTable == DORV_DEBUG_DUMP_LAST_TABLE ? DORV_DEBUG_DUMP_END_OF_TABLE : 0;
    }
    *tableOut = hw->debug_dump_table_id;
    *indexOut = hw->debug_dump_next_index;
    (void)_KepDorvReleaseToolsAq(Handle);
    if (!*more) {
        hw->debug_dump_enabled = false;
    }
    return KEP_SUCCESS;
}

// The J63 firmware debug dump: a partial dump walks the tables of one
// cluster with a cursor kept in the module state; the full dump walks all
// clusters with the position the caller holds. Each chunk is one 0xFF08
// command under Tools-ACI ownership; a chunk that does not move the
// position on is a firmware fault and ends the dump.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_common.h"
#include "tesk_i.h"
#include "tesk_j63_fwdebug.h"
#include "tesk_j63_fwdebug_ops.h"
#include "tesk_tools_aci.h"

namespace {
// The cluster of a type; false for a type without one.
bool ClusterOf(uint32_t ClusterType, uint8_t *ClusterId)
{
    if (ClusterType == TESK_J63_DUMP_CLUSTER_TYPE_A) {
        *ClusterId = 0;
        return true;
    }
    if (ClusterType == TESK_J63_DUMP_CLUSTER_TYPE_B) {
        *ClusterId = 1;
        return true;
    }
    return false;
}

bool OutOfRange(uint32_t ClusterType)
{
    if (ClusterType <= TESK_J63_DUMP_LAST_CLUSTER_TYPE) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Error: Cluster parameter value out of range\n");
    return true;
}

void LogFound(uint8_t ClusterId, uint32_t ClusterType)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Found the matching cluster ID %u for the cluster type %u\n",
                  static_cast<unsigned>(ClusterId), ClusterType);
}

// A failed step of a partial dump: the Tools ACI given back, the cursor
// closed.
KEP_STATUS FailPartial(KEP_ADAPTER_HANDLE Handle, TESK_J63_DEBUG_DUMP_CURSOR *Cursor, bool *MoreData)
{
    *MoreData = false;
    Cursor->Initialized = 0;
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS FailFull(KEP_ADAPTER_HANDLE Handle, bool *MoreData)
{
    *MoreData = false;
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
} // namespace

KEP_STATUS _KepJ63IsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType, bool *Available)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (_KepTeskGetInterface(Handle) == nullptr || Available == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Error: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (OutOfRange(ClusterType)) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t cluster = 0;
    *Available = ClusterOf(ClusterType, &cluster);
    if (*Available) {
        LogFound(cluster, ClusterType);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFwDebugDumpClusterId(KEP_ADAPTER_HANDLE, uint32_t ClusterType, uint32_t *ClusterId)
{
    uint8_t cluster = 0;
    if (ClusterId == nullptr || !ClusterOf(ClusterType, &cluster)) {
        return KEP_INVALID_PARAMETER;
    }
    *ClusterId = cluster;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63InitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Error: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (OutOfRange(ClusterType)) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t cluster = 0;
    if (!ClusterOf(ClusterType, &cluster)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Couldn't find matching cluster ID for the cluster type %u\n",
                      ClusterType);
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    LogFound(cluster, ClusterType);
    TESK_J63_DEBUG_DUMP_CURSOR &cursor = interface->State.DebugDump;
    cursor.ClusterId = cluster;
    cursor.NextTable = 0;
    cursor.NextOffset = 0;
    cursor.Initialized = 1;
    KepDebugPrint(KEP_DEBUG_FLASH, "Initialized debug dump for cluster id: %d\n", static_cast<int>(cluster));
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63AcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size, void *MoreData,
                                     void *NextTable, void *NextOffset)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    auto *size = static_cast<uint16_t *>(Size);
    auto *more = static_cast<bool *>(MoreData);
    if (interface == nullptr || Buffer == nullptr || size == nullptr || more == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Error: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    TESK_J63_DEBUG_DUMP_CURSOR &cursor = interface->State.DebugDump;
    if (cursor.Initialized == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: FW debug dump disabled (initialization required)\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (_KepTeskAcquireToolsAci(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        cursor.Initialized = 0;
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *more = false;
    tesk_hw *hw = &interface->Hw;
    uint16_t length = 0;
    uint16_t table = 0;
    uint32_t offset = 0;
    if (tesk_aci_get_fw_debug_dump(hw, cursor.ClusterId, cursor.NextTable, cursor.NextOffset, Buffer, *size, &length,
                                   nullptr, &table, &offset) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Debug dump ACI error: %X\n", hw->aci_last_status);
        return FailPartial(Handle, &cursor, more);
    }
    *size = length;
    if (table == cursor.NextTable && offset == cursor.NextOffset) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Neither NextTableId nor NextIndex was incremented\n");
        return FailPartial(Handle, &cursor, more);
    }
    if (offset == TESK_DEBUG_DUMP_END_OF_TABLE && table == TESK_DEBUG_DUMP_LAST_TABLE) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Completed FW debug dump\n");
    } else {
        *more = true;
    }
    if (offset == TESK_DEBUG_DUMP_END_OF_TABLE) {
        if (table != TESK_DEBUG_DUMP_LAST_TABLE) {
            offset = 0; // the next table starts at its beginning
        }
        if (table == cursor.NextTable) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error: NextTableId was not incremented\n");
            return FailPartial(Handle, &cursor, more);
        }
    }
    cursor.NextTable = table;
    cursor.NextOffset = offset;
    if (NextTable != nullptr) {
        *static_cast<uint16_t *>(NextTable) = table;
    }
    if (NextOffset != nullptr) {
        *static_cast<uint32_t *>(NextOffset) = offset;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    if (!*more) {
        cursor.Initialized = 0; // a finished dump starts again from its initialization
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63AcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size, void *MoreData,
                                         void *Cluster, void *Table, void *Offset)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *size = static_cast<uint16_t *>(Size);
    auto *more = static_cast<bool *>(MoreData);
    auto *cluster = static_cast<uint16_t *>(Cluster);
    auto *table = static_cast<uint16_t *>(Table);
    auto *offset = static_cast<uint32_t *>(Offset);
    if (Buffer == nullptr || size == nullptr || more == nullptr || cluster == nullptr || table == nullptr ||
        offset == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    *more = false;
    tesk_hw *hw = &interface->Hw;
    uint16_t length = 0;
    uint16_t nextCluster = 0;
    uint16_t nextTable = 0;
    uint32_t nextOffset = 0;
    if (tesk_aci_get_fw_debug_dump(hw, *cluster, *table, *offset, Buffer, *size, &length, &nextCluster, &nextTable,
                                   &nextOffset) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Debug dump admin command failed with error: %X\n",
                      hw->aci_last_status);
        return FailFull(Handle, more);
    }
    *size = length;
    if (nextCluster == *cluster && nextTable == *table && nextOffset == *offset) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "ERROR: Neither NextClusterId, NextTableId nor NextLineIndex was incremented\n");
        return FailFull(Handle, more);
    }
    if (nextOffset == TESK_DEBUG_DUMP_END_OF_TABLE && nextCluster == TESK_DEBUG_DUMP_LAST_CLUSTER &&
        nextTable == TESK_DEBUG_DUMP_LAST_TABLE) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Completed FW debug dump\n");
    } else {
        *more = true;
    }
    if (nextOffset == TESK_DEBUG_DUMP_END_OF_TABLE) {
        nextOffset = 0;
        if (nextTable == *table) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NextTableId was not incremented\n");
            return FailFull(Handle, more);
        }
    }
    if (nextTable == TESK_DEBUG_DUMP_LAST_TABLE) {
        nextTable = 0;
        if (nextCluster == *cluster) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NextClusterId was not incremented\n");
            return FailFull(Handle, more);
        }
    }
    if (nextCluster == TESK_DEBUG_DUMP_LAST_CLUSTER) {
        nextCluster = 0;
    }
    *cluster = nextCluster;
    *table = nextTable;
    *offset = nextOffset;
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_SUCCESS;
}

// The 100-gigabit firmware debug dump. A single-cluster dump walks the
// tables of the cluster its initialization chose, with the position kept in
// the family record; the whole dump walks every cluster with the position
// the caller keeps. Each chunk is one 0xFF08 command under the tools queue;
// an answer that does not move the position on is a firmware fault and
// ends the dump.
#include "sivo_fwdebug.h"

#include "kepmactypes.h"
#include "kepos_debug.h"
#include "sivo_caps.h"
#include "sivo_i.h"
#include "sivo_service_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {
constexpr uint16_t kLastTable = 0xFFFF;
constexpr uint16_t kShortLastTable = 0x00FF; // end of a cluster without the whole-dump capability
constexpr uint16_t kLastCluster = 0xFFFF;
constexpr uint32_t kEndOfTable = 0xFFFFFFFFu;


struct CLUSTER_ROW {
    uint32_t Type;
    uint32_t Id;
};

const CLUSTER_ROW kW26Clusters[] = {{1, 0},  {11, 1}, {2, 2},  {12, 3},  {13, 5},
                                    {8, 7},  {14, 8}, {15, 9}, {16, 21}, {17, 22}};
const CLUSTER_ROW kW27Clusters[] = {{1, 100}, {11, 101}, {2, 102},  {12, 103}, {13, 105},
                                    {8, 107}, {14, 108}, {15, 109}, {16, 121}};

template <size_t N> bool Lookup(const CLUSTER_ROW (&Rows)[N], uint32_t ClusterType, uint32_t *ClusterId)
{
    for (const CLUSTER_ROW &row : Rows) {
        if (row.Type == ClusterType) {
            *ClusterId = row.Id;
            return true;
        }
    }
    return false;
}

bool IsW27(KEP_ADAPTER_HANDLE Handle) { return _KepSivoGetAdapter(Handle)->MacType == KEP_MAC_TYPE_100G_W27; }

// The selectors' handle check: the adapter record and its family record.
bool HandleValid(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepSivoGetAdapter(Handle) == nullptr || _KepSivoGetHw(Handle) == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid adapter handle.\n");
        return false;
    }
    return true;
}

// The single-cluster dump's start from a table.
template <size_t N>
KEP_STATUS Initialize(KEP_ADAPTER_HANDLE Handle, const CLUSTER_ROW (&Rows)[N], uint32_t ClusterType)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (ClusterType > SIVO_FW_DUMP_LAST_CLUSTER_TYPE) {
        SIVO_MODULE_LOG("Error: Cluster parameter value out of range\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t id = 0;
    if (!Lookup(Rows, ClusterType, &id)) {
        SIVO_MODULE_LOG("Error: Couldn't find matching cluster ID for the cluster type %u\n", ClusterType);
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    SIVO_MODULE_LOG("Found the matching cluster ID %u for the cluster type %u\n", id, ClusterType);
    hw->fw_dump_cluster = static_cast<uint8_t>(id);
    hw->fw_dump_table = 0;
    hw->fw_dump_index = 0;
    hw->fw_dump_enabled = 1;
    SIVO_MODULE_LOG("Initialized debug dump for cluster id: %u\n", id);
    return KEP_SUCCESS;
}

// The device capabilities, read again; false after logging Message.
bool ReadCaps(sivo_hw *hw, const char *Message)
{
    if (sivo_get_caps(hw) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("%s", Message);
        return false;
    }
    return true;
}

// A failed chunk of the single-cluster dump: the tools queue given back and
// the dump closed, so a broken sequence cannot go on.
KEP_STATUS FailSingle(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, bool *More)
{
    *More = false;
    hw->fw_dump_enabled = 0;
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS FailFull(KEP_ADAPTER_HANDLE Handle, bool *More, KEP_STATUS Status)
{
    *More = false;
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return Status;
}
} // namespace

// ---- Cluster lookups -------------------------------------------------------------------

KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailableW26(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType, bool *Available)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Available == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (ClusterType > SIVO_FW_DUMP_LAST_CLUSTER_TYPE) {
        SIVO_MODULE_LOG("ERROR: Cluster parameter value out of range\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t id = 0;
    *Available = Lookup(kW26Clusters, ClusterType, &id) &&
                 !(ClusterType == SIVO_FW_DUMP_LAST_CLUSTER_TYPE && hw->mac_type == SIVO_FW_DUMP_NO_TYPE_17_MAC);
    if (*Available) {
        SIVO_MODULE_LOG("Found the matching cluster ID %u for the cluster type %u\n", id, ClusterType);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailableW27(KEP_ADAPTER_HANDLE, uint32_t ClusterType, bool *Available)
{
    if (Available == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (ClusterType > SIVO_FW_DUMP_LAST_CLUSTER_TYPE) {
        SIVO_MODULE_LOG("Error: Cluster parameter value out of range\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t id = 0;
    *Available = Lookup(kW27Clusters, ClusterType, &id);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType, bool *Available)
{
    if (!HandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return IsW27(Handle) ? _KepSivoIsFwDebugDumpClusterAvailableW27(Handle, ClusterType, Available)
                         : _KepSivoIsFwDebugDumpClusterAvailableW26(Handle, ClusterType, Available);
}

KEP_STATUS _KepSivoInitializeFwDebugDumpW26(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType)
{
    SIVO_MODULE_LOG("Entering: %s\n", __func__);
    return Initialize(Handle, kW26Clusters, ClusterType);
}

KEP_STATUS _KepSivoInitializeFwDebugDumpW27(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType)
{
    SIVO_MODULE_LOG("Entering: %s\n", __func__);
    return Initialize(Handle, kW27Clusters, ClusterType);
}

KEP_STATUS _KepSivoInitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType)
{
    if (!HandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return IsW27(Handle) ? _KepSivoInitializeFwDebugDumpW27(Handle, ClusterType)
                         : _KepSivoInitializeFwDebugDumpW26(Handle, ClusterType);
}

KEP_STATUS _KepSivoGetFwDebugDumpClusterIdW26(KEP_ADAPTER_HANDLE, uint32_t ClusterType, uint32_t *ClusterId)
{
    return ClusterId != nullptr && Lookup(kW26Clusters, ClusterType, ClusterId) ? KEP_SUCCESS
                                                                                 : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepSivoGetFwDebugDumpClusterIdW27(KEP_ADAPTER_HANDLE, uint32_t ClusterType, uint32_t *ClusterId)
{
    return ClusterId != nullptr && Lookup(kW27Clusters, ClusterType, ClusterId) ? KEP_SUCCESS
                                                                                 : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepSivoGetFwDebugDumpClusterId(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType, uint32_t *ClusterId)
{
    if (!HandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return IsW27(Handle) ? _KepSivoGetFwDebugDumpClusterIdW27(Handle, ClusterType, ClusterId)
                         : _KepSivoGetFwDebugDumpClusterIdW26(Handle, ClusterType, ClusterId);
}

// ---- Chunks ----------------------------------------------------------------------------

KEP_STATUS _KepSivoAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length, void *MoreData,
                                      void *NextTable, void *NextIndex)
{
    SIVO_MODULE_LOG("Entering: %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        SIVO_MODULE_LOG("Error: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *length = static_cast<uint16_t *>(Length);
    auto *more = static_cast<bool *>(MoreData);
    if (Buffer == nullptr || length == nullptr || more == nullptr) {
        SIVO_MODULE_LOG("Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (hw->fw_dump_enabled == 0) {
        SIVO_MODULE_LOG("Error: FW debug dump disabled (initialization required)\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        hw->fw_dump_enabled = 0;
        return status;
    }
    if (!ReadCaps(hw, "Error: Failed to get device capabilities.\n")) {
        return FailSingle(Handle, hw, more);
    }
    *more = false;
    const uint16_t endTable = hw->dev_caps.common_cap.next_cluster_id_support != 0 ? kLastTable : kShortLastTable;
    uint16_t returned = 0;
    uint16_t nextCluster = 0;
    uint16_t table = 0;
    uint32_t index = 0;
    if (sivo_aq_get_fw_debug_dump(hw, hw->fw_dump_cluster, hw->fw_dump_table, hw->fw_dump_index, Buffer, *length,
                                  &returned, &nextCluster, &table, &index) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Debug dump AQ error: %X\n", hw->adminq.sq_last_status);
        return FailSingle(Handle, hw, more);
    }
    *length = returned;
    if (table == hw->fw_dump_table && index == hw->fw_dump_index) {
        SIVO_MODULE_LOG("Error: Neither NextTableId nor NextIndex was incremented\n");
        return FailSingle(Handle, hw, more);
    }
    if (table == endTable && index == kEndOfTable) {
        SIVO_MODULE_LOG("Completed FW debug dump\n");
    } else {
        *more = true;
    }
    if (index == kEndOfTable) {
        if (table != endTable) {
            index = 0; // the next table starts at its first line
        }
        if (table == hw->fw_dump_table) {
            SIVO_MODULE_LOG("Error: NextTableId was not incremented\n");
            return FailSingle(Handle, hw, more);
        }
    }
    hw->fw_dump_table = table;
    hw->fw_dump_index = index;
    if (NextTable != nullptr) {
        *static_cast<uint16_t *>(NextTable) = table;
    }
    if (NextIndex != nullptr) {
        *static_cast<uint32_t *>(NextIndex) = index;
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    if (!*more) {
        hw->fw_dump_enabled = 0; // a finished dump starts again from its initialization
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoAcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length, void *MoreData,
                                          void *Cluster, void *Table, void *Index)
{
    SIVO_MODULE_LOG("Entering: %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *length = static_cast<uint16_t *>(Length);
    auto *more = static_cast<bool *>(MoreData);
    auto *cluster = static_cast<uint16_t *>(Cluster);
    auto *table = static_cast<uint16_t *>(Table);
    auto *index = static_cast<uint32_t *>(Index);
    if (Buffer == nullptr || length == nullptr || more == nullptr || cluster == nullptr || table == nullptr ||
        index == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not acquire Tools Q\n");
        return status;
    }
    if (!ReadCaps(hw, "ERROR: Failed to get device capabilities.\n")) {
        return FailFull(Handle, more, KEP_STATUS_ADMINQ_COMMAND_FAILED);
    }
    if (hw->dev_caps.common_cap.next_cluster_id_support == 0) {
        SIVO_MODULE_LOG("Full FW Debug Dump is not supported by the FW.\n");
        return FailFull(Handle, more, KEP_STATUS_FEATURE_NOT_ENABLED);
    }
    *more = false;
    uint16_t returned = 0;
    uint16_t nextCluster = 0;
    uint16_t nextTable = 0;
    uint32_t nextIndex = 0;
    if (sivo_aq_get_fw_debug_dump(hw, *cluster, *table, *index, Buffer, *length, &returned, &nextCluster, &nextTable,
                                  &nextIndex) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Debug dump admin command failed with error: %X\n", hw->adminq.sq_last_status);
        return FailFull(Handle, more, KEP_STATUS_ADMINQ_COMMAND_FAILED);
    }
    *length = returned;
    if (nextCluster == *cluster && nextTable == *table && nextIndex == *index) {
        SIVO_MODULE_LOG("ERROR: Neither NextClusterId, NextTableId nor NextLineIndex was incremented\n");
        return FailFull(Handle, more, KEP_STATUS_ADMINQ_COMMAND_FAILED);
    }
    if (nextIndex == kEndOfTable && nextCluster == kLastCluster && nextTable == kLastTable) {
        SIVO_MODULE_LOG("Completed FW debug dump\n");
    } else {
        *more = true;
    }
    if (nextIndex == kEndOfTable) {
        nextIndex = 0;
        if (nextTable == *table) {
            SIVO_MODULE_LOG("ERROR: NextTableId was not incremented\n");
            return FailFull(Handle, more, KEP_STATUS_ADMINQ_COMMAND_FAILED);
        }
    }
    if (nextTable == kLastTable) {
        nextTable = 0;
        if (nextCluster == *cluster) {
            SIVO_MODULE_LOG("ERROR: NextClusterId was not incremented\n");
            return FailFull(Handle, more, KEP_STATUS_ADMINQ_COMMAND_FAILED);
        }
    }
    if (nextCluster == kLastCluster) {
        nextCluster = 0;
    }
    *cluster = nextCluster;
    *table = nextTable;
    *index = nextIndex;
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return KEP_SUCCESS;
}

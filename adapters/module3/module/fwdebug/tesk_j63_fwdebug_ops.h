// The J63 module's firmware debug-dump and firmware-log operations (the
// operation table's J63 rows). Pointer arguments follow the slots' types.
#pragma once

#include <cstdint>

#include "kepfirmwarerecords.h"
#include "kepstatus.h"
#include "kephandle.h"

// Cluster types the caller names (0-17) and the two this generation has.
#define TESK_J63_DUMP_LAST_CLUSTER_TYPE 17u
#define TESK_J63_DUMP_CLUSTER_TYPE_A 13u // cluster 0
#define TESK_J63_DUMP_CLUSTER_TYPE_B 16u // cluster 1

// Detail lines of these operations, and their parameter errors.

[[nodiscard]] KEP_STATUS _KepJ63IsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                              bool *Available);
[[nodiscard]] KEP_STATUS _KepJ63InitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType);
[[nodiscard]] KEP_STATUS _KepJ63GetFwDebugDumpClusterId(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                        uint32_t *ClusterId);
// Buffer, size (u16 in/out), more-data flag (bool), next table (u16, may be
// null), next offset (u32, may be null).
[[nodiscard]] KEP_STATUS _KepJ63AcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size, void *MoreData,
                                                   void *NextTable, void *NextOffset);
// Buffer, size (u16 in/out), more-data flag (bool), cluster (u16 in/out),
// table (u16 in/out), offset (u32 in/out).
[[nodiscard]] KEP_STATUS _KepJ63AcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size,
                                                       void *MoreData, void *Cluster, void *Table, void *Offset);

[[nodiscard]] KEP_STATUS _KepTeskSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
[[nodiscard]] KEP_STATUS _KepTeskGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
[[nodiscard]] KEP_STATUS _KepTeskStartFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskStopFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepTeskResetFwLog(KEP_ADAPTER_HANDLE Handle);

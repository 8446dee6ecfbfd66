// The 100-gigabit module's firmware debug data: the debug dump read cluster
// by cluster, table by table, line by line (admin command 0xFF08), and the
// firmware log's configuration, acquisition and reset.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Cluster types above this are out of range.
#define SIVO_FW_DUMP_LAST_CLUSTER_TYPE 17u
// The shared-code MAC type on which cluster type 17 is not available.
#define SIVO_FW_DUMP_NO_TYPE_17_MAC 6u

// ---- Debug dump ------------------------------------------------------------------
// Whether a cluster type has a cluster ID on this device (Available 1).
[[nodiscard]] KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                               bool *Available);
[[nodiscard]] KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailableW26(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                                  bool *Available);
[[nodiscard]] KEP_STATUS _KepSivoIsFwDebugDumpClusterAvailableW27(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                                  bool *Available);
// Starts a single-cluster dump at table 0, index 0.
[[nodiscard]] KEP_STATUS _KepSivoInitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType);
[[nodiscard]] KEP_STATUS _KepSivoInitializeFwDebugDumpW26(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType);
[[nodiscard]] KEP_STATUS _KepSivoInitializeFwDebugDumpW27(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType);
// The cluster ID of a type (table lookup only).
[[nodiscard]] KEP_STATUS _KepSivoGetFwDebugDumpClusterId(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                         uint32_t *ClusterId);
[[nodiscard]] KEP_STATUS _KepSivoGetFwDebugDumpClusterIdW26(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                            uint32_t *ClusterId);
[[nodiscard]] KEP_STATUS _KepSivoGetFwDebugDumpClusterIdW27(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                            uint32_t *ClusterId);
// One chunk of the initialized cluster: Buffer, uint16_t length in/out,
// bool "more" out, optional uint16_t next table and uint32_t next index.
[[nodiscard]] KEP_STATUS _KepSivoAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length,
                                                    void *MoreData, void *NextTable, void *NextIndex);
// One chunk of the whole dump at the position the caller keeps: Buffer,
// uint16_t length in/out, bool "more" out, uint16_t cluster, uint16_t table
// and uint32_t index in/out.
[[nodiscard]] KEP_STATUS _KepSivoAcquireFullFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length,
                                                        void *MoreData, void *Cluster, void *Table, void *Index);

// ---- Firmware log ----------------------------------------------------------------
// Configuration records are KEP_FW_LOG_CONFIGURATION.
[[nodiscard]] KEP_STATUS _KepSivoSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
[[nodiscard]] KEP_STATUS _KepSivoGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration);
// Log data into Buffer; Length in/out in bytes.
[[nodiscard]] KEP_STATUS _KepSivoAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length);
// Clears the selected log; always 0.
[[nodiscard]] KEP_STATUS _KepSivoResetFwLog(KEP_ADAPTER_HANDLE Handle);

// Data the 40-gigabit module moves between the tool and the firmware outside
// the NVM update road: the firmware's internal-state dump, the port's
// alternate RAM, the NVM configuration elements (feature configuration and
// immediate fields, on the Tools AQ and through the base driver), the
// part-number string and one backing page of the LAN host-memory cache.
// (The feature-configuration module of the Shadow RAM, device and image:
// dorv_image_write.h.)
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- Firmware debug dump (slots 417-419) -----------------------------------------------
// Cluster types 0-10 have the cluster ID of the same number, 11-17 none.
#define DORV_DEBUG_DUMP_LAST_CLUSTER 10u
#define DORV_DEBUG_DUMP_LAST_CLUSTER_TYPE 17u
// The firmware's answer after the last table.
#define DORV_DEBUG_DUMP_LAST_TABLE 0xFFu
#define DORV_DEBUG_DUMP_END_OF_TABLE 0xFFFFFFFFu

// Available: whether the cluster type has a cluster.
[[nodiscard]] KEP_STATUS _KepDorvIsFwDebugDumpClusterAvailable(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType,
                                                               bool *Available);
[[nodiscard]] KEP_STATUS _KepDorvInitializeFwDebugDump(KEP_ADAPTER_HANDLE Handle, uint32_t ClusterType);
// Slot 419: Buffer, BufferSize (uint32_t, in the room, out the data length),
// MoreData (bool), TableId (uint8_t) and NextIndex (uint32_t) out.
[[nodiscard]] KEP_STATUS _KepDorvAcquireFwDebugDump(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *BufferSize,
                                                    void *MoreData, void *TableId, void *NextIndex);

// ---- Alternate RAM (slots 353-357) ---------------------------------------------------------
#define DORV_ALT_RAM_SIZE 2048u // 32-bit words

[[nodiscard]] KEP_STATUS _KepDorvReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value);
// Count 32-bit words from Address.
[[nodiscard]] KEP_STATUS _KepDorvReadAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Count,
                                            void *Buffer);
[[nodiscard]] KEP_STATUS _KepDorvWriteAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Count,
                                             void *Buffer);
KEP_STATUS _KepDorvGetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
// (_KepDorvCloseAltRamConfiguration: dorv_services.h.)

// ---- NVM configuration elements (slots 380-383) ----------------------------------------------
// Command flags of the NVM configuration read (0x0704) and write (0x0705).
#define DORV_NVM_CONFIG_ALL_ELEMENTS 0x01u  // id 0: every element
#define DORV_NVM_CONFIG_IMMEDIATE_FIELD 0x02u // immediate fields instead of feature configuration

// Tools-AQ route (own-driver mode). Reads: Id 0 is every element; Count out.
[[nodiscard]] KEP_STATUS _KepDorvReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data,
                                                        uint16_t Length, uint16_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length,
                                                         uint16_t Count);
[[nodiscard]] KEP_STATUS _KepDorvWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length,
                                                       uint16_t Count);
[[nodiscard]] KEP_STATUS _KepDorvReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data,
                                                      uint16_t Length, uint16_t *Count);
// Base-driver route (driverless mode): the same commands under flash ownership.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Id,
                                                                  void *Data, uint16_t Length, uint16_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data,
                                                                   uint16_t Length, uint16_t Count);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data,
                                                                 uint16_t Length, uint16_t Count);
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Id,
                                                                void *Data, uint16_t Length, uint16_t *Count);

// ---- Part number (slot 118) ------------------------------------------------------------------
// Size: the room of Text in bytes.
[[nodiscard]] KEP_STATUS _KepDorvReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t *Size);

// ---- One page of the LAN host-memory cache ---------------------------------------------------
#define DORV_HMC_PAGE_KIND_NONE 0u
#define DORV_HMC_PAGE_KIND_DIRECT 1u // a direct segment
#define DORV_HMC_PAGE_KIND_PAGED 2u  // a page of a paged segment
#define DORV_HMC_PAGES_PER_SEGMENT 512u
#define DORV_DEBUG_HMC 0x4000000u

// Buffer and BufferLength are the caller's; the rest is filled by the read.
struct dorv_hmc_page {
    void *buffer;
    uint32_t segment_index;
    uint32_t page_index;
    uint32_t segment_count;
    uint32_t kind;
    uint32_t buffer_length;
    uint64_t page_size;
    uint32_t reference_count;
    uint8_t valid;
};

[[nodiscard]] KEP_STATUS _KepDorvReadHmcPage(KEP_ADAPTER_HANDLE Handle, uint32_t SegmentIndex, uint32_t PageIndex,
                                             struct dorv_hmc_page *Page);

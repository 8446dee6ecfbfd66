// KEP_ADAPTER_FUNCTION_TABLE: the 471 operation slots inside every adapter
// record, which the adapter's family module fills. The life-cycle slots 0-6
// carry their signatures here; the slots from 7 on are still untyped and
// are given their names and signatures, in order, when the public adapter
// API is built.
#pragma once

#include <cstdint>

#include "kepstatus.h"

// Opaque handle of an adapter: the address of its record.
typedef void *KEP_ADAPTER_HANDLE;

#define KEP_ADAPTER_FUNCTION_SLOT_COUNT 471u
#define KEP_ADAPTER_LIFECYCLE_SLOT_COUNT 7u

typedef KEP_STATUS (*KEP_ADAPTER_OPERATION)(KEP_ADAPTER_HANDLE Handle);

typedef struct {
    void *InitializeAdapter;                                             // 0
    KEP_ADAPTER_OPERATION ReleaseAdapter;                                // 1
    KEP_ADAPTER_OPERATION StartAdapter;                                  // 2
    KEP_ADAPTER_OPERATION StopAdapter;                                   // 3
    KEP_ADAPTER_OPERATION ResetAdapter;                                  // 4
    KEP_STATUS (*ResetAdapterEx)(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType);  // 5
    KEP_ADAPTER_OPERATION ResetPhy;                                      // 6
    // Slots 7-470, not yet typed.
    void *PendingSlots[KEP_ADAPTER_FUNCTION_SLOT_COUNT - KEP_ADAPTER_LIFECYCLE_SLOT_COUNT];
} KEP_ADAPTER_FUNCTION_TABLE;

static_assert(sizeof(KEP_ADAPTER_FUNCTION_TABLE) == KEP_ADAPTER_FUNCTION_SLOT_COUNT * sizeof(void *),
              "the operation table is 471 pointer slots");

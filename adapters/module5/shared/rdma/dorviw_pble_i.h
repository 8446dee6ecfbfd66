// What the PF's and the VF's PBLE routines share.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "dorviw_pble.h"
#include "kepos_debug.h"

#define DORVIW_PBLE_TRACE_MASK 0x40u
constexpr uint32_t kDorviwPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
constexpr uint64_t kDorviwSdBytes = 0x200000;
constexpr uint64_t kDorviwPageBytes = 4096;
constexpr uint32_t kDorviwChunk256Bytes = 256;

// A trace line ("[name,line] ...") through the raw debug print.
void dorviw_pble_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The device's own HMC record for its function id, else the VF's.
hmc_info *dorviw_pble_hmc_of(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
inline dorviw_pble_info *dorviw_pble_of(dorviw_sc_dev *dev) { return static_cast<dorviw_pble_info *>(dev->pble_info); }
dorviw_pble_row *dorviw_pble_row_of(dorviw_pble_info *info, uint32_t row);
// Backs the chunks L + 1 .. L + n of a row from an address onward (L the last added).
void dorviw_pble_fill_chunks(dorviw_pble_row *r, uint64_t address, uint32_t n);
// The SDs first .. end - 1 that a function's PBLE range covers, capped by its SD table.
void dorviw_pble_sds(const hmc_info *info, uint32_t *first, uint32_t *end);

// What the package handle's reader and writer share.
#pragma once

#include <cstdint>

struct PldmHandle;

// Every record's RecordLength as it would be written (RecordLengths holds
// record_count entries). 2 when a stated length has no bytes behind it, 7
// when a record outgrows its 16-bit length.
uint32_t PldmCountRecordLengths(const PldmHandle *Handle, uint32_t *RecordLengths);

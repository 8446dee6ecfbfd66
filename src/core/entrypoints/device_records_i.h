// Release of what the entry points allocated inside an adapter record.
#pragma once

#include "kepadapter.h"

// Frees the filter and SA arrays of the configuration records; the
// record's destruction calls it.
void _KepReleaseAdapterRecords(KEP_ADAPTER_STRUCTURE *Adapter);

// Validation of adapter records by their marker.
#include "kepadapter.h"

#include <cstdint>

#include "kepos_debug.h"

namespace {
constexpr uint64_t kAdapterMarkerPattern = KEP_ADAPTER_MARKER_PATTERN;
}

uint64_t _KepGetAdapterMarker(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr) {
        return 0;
    }
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Adapter)) | kAdapterMarkerPattern;
}

bool KepIsAdapterStructureValid(const KEP_ADAPTER_STRUCTURE *Adapter, const char *File, int Line)
{
    if (Adapter != nullptr && Adapter->Marker == _KepGetAdapterMarker(Adapter)) {
        return true;
    }
    KepDebugPrint(0x800000, "%s:%d ERROR - Adapter handle is not valid\n", File, Line);
    return false;
}

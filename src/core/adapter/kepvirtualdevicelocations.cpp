// The locations of an adapter's virtual functions, from the family's slot.
#include "kepvirtualdevicelocations.h"

#include "kepfunctiontable.h"

KEP_STATUS KepGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (table->GetVirtualDeviceLocations == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return table->GetVirtualDeviceLocations(Handle, Locations, Count);
}

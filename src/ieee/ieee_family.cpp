// The family module's roads of the IEEE test modes, found through the
// family table by the adapter's module.
#include "ieee_family.h"

#include "ieee.h"
#include "kepfamilies.h"

namespace {
const IEEE_FAMILY_ROUTINES *RoutinesOf(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_FAMILY_ROW *family = KepFindFamily(_IeeeGetModuleId(Handle, nullptr));
    return family != nullptr ? family->IeeeRoutines : nullptr;
}
} // namespace

KEP_STATUS _IeeeFamilyReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    const IEEE_FAMILY_ROUTINES *routines = RoutinesOf(Handle);
    return routines != nullptr ? routines->ReadRegister32(Handle, Offset, Value) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _IeeeFamilyWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    const IEEE_FAMILY_ROUTINES *routines = RoutinesOf(Handle);
    return routines != nullptr ? routines->WriteRegister32(Handle, Offset, Value) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _IeeeFamilySetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool Enable, bool AllLinks)
{
    const IEEE_FAMILY_ROUTINES *routines = RoutinesOf(Handle);
    return routines != nullptr ? routines->SetPhyDebugMode(Handle, Enable, AllLinks) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _IeeeFamilyWriteI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                               uint8_t DeviceAddress)
{
    const IEEE_FAMILY_ROUTINES *routines = RoutinesOf(Handle);
    return routines != nullptr ? routines->WriteI2CCombinedUnlocked(Handle, Register, Value, DeviceAddress)
                               : KEP_STATUS_NOT_IMPLEMENTED;
}

// Register access of the flash layers through the adapter's operation table.
#include "kepflashregisters_i.h"

#include "kepfunctiontable.h"

KEP_STATUS _KepFlashReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepCallSlot<&KEP_ADAPTER_FUNCTION_TABLE::ReadMacRegister32, KEP_STATUS>(
        KEP_INVALID_PARAMETER, KEP_STATUS_NOT_IMPLEMENTED, Handle, Offset, Value);
}

KEP_STATUS _KepFlashWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return _KepCallSlot<&KEP_ADAPTER_FUNCTION_TABLE::WriteMacRegister32, KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED, Handle, Offset, Value);
}

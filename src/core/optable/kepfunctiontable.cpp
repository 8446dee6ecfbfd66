// Reaching an adapter's operation table through its handle.
#include "kepfunctiontable.h"

#include "device_priv_i.h"
#include "kepadapter.h"

KEP_ADAPTER_FUNCTION_TABLE *_KepGetFunctionTable(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    return &_KepGetAdapterStructure(Handle)->FunctionTable;
}

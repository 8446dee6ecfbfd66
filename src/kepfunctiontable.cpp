// Reaching an adapter's operation table through its handle.
#include "kepfunctiontable.h"

#include <cstring>

#include "kepadapter.h"

KEP_ADAPTER_FUNCTION_TABLE *_KepGetFunctionTable(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    return &_KepGetAdapterStructure(Handle)->FunctionTable;
}

void _KepClearFunctionTable(KEP_ADAPTER_FUNCTION_TABLE *Table)
{
    if (Table != nullptr) {
        std::memset(Table, 0, sizeof(*Table));
    }
}

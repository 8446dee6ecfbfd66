// The value list: rows of a name, an index and the control that edits and
// commits the MAC register at that index, in the caller's order.
#include <cstdio>

#include "kepos_memory.h"
#include "qelregtable_i.h"

QEL_VALUE_LIST *QelCreateValueList(KEP_ADAPTER_HANDLE Handle)
{
    auto *list = static_cast<QEL_VALUE_LIST *>(KEP_ALLOCATE(sizeof(QEL_VALUE_LIST)));
    if (list == nullptr) {
        return nullptr;
    }
    list->Handle = Handle;
    return list;
}

KEP_STATUS QelAddValueListRow(QEL_VALUE_LIST *List, const char *Name, uint32_t Index)
{
    if (List == nullptr || Name == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *row = static_cast<QEL_VALUE_LIST_ROW *>(KEP_ALLOCATE(sizeof(QEL_VALUE_LIST_ROW)));
    if (row == nullptr) {
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    std::snprintf(row->Name, sizeof row->Name, "%.*s", static_cast<int>(QEL_REGISTER_NAME_SIZE - 1), Name);
    row->NameShown = row->IndexShown = 1;
    row->Index = Index;
    (void)QelInitControl(&row->Value, QEL_CONTROL_BUTTON, true);
    row->Value.Select = _QelEditMacValue;
    row->Value.Phase = Index;
    row->Value.UserData = List->Handle;
    _QelAppendRow(&List->First, row);
    List->RowCount++;
    return KEP_SUCCESS;
}

KEP_STATUS QelFreeValueList(QEL_VALUE_LIST *List)
{
    if (List == nullptr) {
        return KEP_SUCCESS;
    }
    _QelFreeRows(List->First);
    KEP_FREE(List);
    return KEP_SUCCESS;
}

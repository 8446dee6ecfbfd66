// The register table screen: a caller's list of adapter registers (or bit
// fields of registers) with name, offset and current value, each value
// edited in place and committed through the access layer; F5 reads all
// again, F3 dumps the list to a text file, and PHY tables show the PHY's
// identity and take a PHY page, PHY address and offset base.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kepos_memory.h"
#include "qelcontrol_i.h"
#include "qelevents_i.h"
#include "qelregisters_i.h"

#define QEL_REGISTER_NAME_SIZE 80u
#define QEL_REGISTER_TITLE_MAX 75u

// One row as a caller describes it.
typedef struct {
    uint32_t Offset;
    uint32_t Page;  // or port
    uint8_t FieldStart;
    uint8_t FieldLength;  // 0: the whole register
    uint8_t Reserved[2];
    uint32_t Kind;  // QEL_REGISTER_KIND
    char Name[QEL_REGISTER_NAME_SIZE];
} QEL_REGISTER_ROW;

struct QEL_REGISTER_ROW_NODE {
    QEL_REGISTER_TARGET Target;  // first: the value control's Spare points here
    char Name[QEL_REGISTER_NAME_SIZE];
    uint8_t NameShown;
    uint8_t NameRow;
    uint8_t NameColumn;
    uint32_t Offset;
    uint8_t OffsetShown;
    uint8_t OffsetRow;
    uint8_t OffsetColumn;
    QEL_CONTROL Value;
    QEL_REGISTER_ROW_NODE *Next;
    QEL_REGISTER_ROW_NODE *Previous;
};

struct QEL_REGISTER_TABLE {
    KEP_ADAPTER_HANDLE Handle;
    QEL_REGISTER_ROW_NODE *First;
    uint32_t Kind;
    char Title[QEL_REGISTER_NAME_SIZE];
    uint32_t Columns;
    uint32_t RowCount;
    uint8_t KeyMode;
    QEL_USER_BUTTON *Button;
    uint32_t ModuleId;
};

// The rows of a table or list: appended at the end, in the caller's order,
// and freed one by one.
template <typename Row> void _QelAppendRow(Row **First, Row *Added)
{
    Row **end = First;
    Row *previous = nullptr;
    while (*end != nullptr) {
        previous = *end;
        end = &(*end)->Next;
    }
    Added->Previous = previous;
    *end = Added;
}
template <typename Row> void _QelFreeRows(Row *First)
{
    while (First != nullptr) {
        Row *next = First->Next;
        KEP_FREE(First);
        First = next;
    }
}

// A simpler list of values by index, of the table's shape: each row a name,
// its index (a MAC register offset) and one button control that edits and
// commits the value (select handler _QelEditMacValue, the index as the
// control's second word, the adapter as its user data). No screen shows it:
// its caller places and runs the controls.
struct QEL_VALUE_LIST_ROW {
    char Name[QEL_REGISTER_NAME_SIZE];
    uint8_t NameShown;
    uint8_t NameRow;
    uint8_t NameColumn;
    uint32_t Index;
    uint8_t IndexShown;
    uint8_t IndexRow;
    uint8_t IndexColumn;
    QEL_CONTROL Value;
    QEL_VALUE_LIST_ROW *Next;
    QEL_VALUE_LIST_ROW *Previous;
};

struct QEL_VALUE_LIST {
    KEP_ADAPTER_HANDLE Handle;
    QEL_VALUE_LIST_ROW *First;
    uint32_t RowCount;
};

// A new empty list of the adapter, or null when it cannot be allocated.
QEL_VALUE_LIST *QelCreateValueList(KEP_ADAPTER_HANDLE Handle);
// Appends a row (the name cut to 79 characters): 0, 1 for a null list or
// name, or QEL_STATUS_ALLOCATION_FAILED.
[[nodiscard]] KEP_STATUS QelAddValueListRow(QEL_VALUE_LIST *List, const char *Name, uint32_t Index);
// Frees the rows and the list (null: nothing): 0.
KEP_STATUS QelFreeValueList(QEL_VALUE_LIST *List);

[[nodiscard]] KEP_STATUS QelShowRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                              const char *Title, uint32_t Kind, QEL_USER_BUTTON *Button,
                                              bool KeyMode);
[[nodiscard]] KEP_STATUS QelShowMixedRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                                   QEL_USER_BUTTON *Button, const char *Title);
[[nodiscard]] KEP_STATUS QelShowMacRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                                 const char *Title);
[[nodiscard]] KEP_STATUS QelShowMacRegisterTableShort(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows,
                                                      uint32_t Count, const char *Title);
[[nodiscard]] KEP_STATUS QelShowAuxRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                                 const char *Title);
[[nodiscard]] KEP_STATUS QelShowMacRegisterTableKeys(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                                     const char *Title);
[[nodiscard]] KEP_STATUS QelShowAuxRegisterTableKeys(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                                     const char *Title);
[[nodiscard]] KEP_STATUS QelShowPhyRegisterList(KEP_ADAPTER_HANDLE Handle, const uint32_t *Offsets, uint32_t Count,
                                                const char *Title);
[[nodiscard]] KEP_STATUS QelShowPhyRegisterListKeys(KEP_ADAPTER_HANDLE Handle, const uint32_t *Offsets,
                                                    uint32_t Count, const char *Title);
[[nodiscard]] KEP_STATUS QelShowMphyControlBits(KEP_ADAPTER_HANDLE Handle, void *Ignored, uint32_t Count,
                                                const char *Title);

// ---- Internal -----------------------------------------------------------------

QEL_REGISTER_TABLE *_QelCreateRegisterTable(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, const char *Title);
[[nodiscard]] KEP_STATUS _QelAddRegisterRow(QEL_REGISTER_TABLE *Table, const QEL_REGISTER_ROW *Row);
KEP_STATUS QelFreeRegisterTable(QEL_REGISTER_TABLE *Table);
[[nodiscard]] KEP_STATUS _QelLayoutRegisterTable(QEL_REGISTER_TABLE *Table, uint32_t Columns);
[[nodiscard]] KEP_STATUS _QelDrawRegisterTable(QEL_REGISTER_TABLE *Table);
void _QelDumpRegisterTable(QEL_REGISTER_TABLE *Table);
uint32_t _QelLongestRowName(const QEL_REGISTER_TABLE *Table, uint32_t From, uint32_t To);
// The value width of a row of the table.
uint32_t _QelRowValueWidth(const QEL_REGISTER_TABLE *Table, const QEL_REGISTER_ROW_NODE *Row);
// A row's name with its one number conversion (%d, %u, %x, %X, with an
// optional width) replaced by the index; "%%" is a percent sign and any
// other conversion is printed as it stands.
void _QelFormatRowName(const char *Name, uint32_t Index, char *Out, uint32_t Size);
uint32_t _QelAskPhyPage(uint32_t Current);
uint32_t _QelAskPhyAddress(uint32_t Current);
uint32_t _QelAskPhyOffset(uint32_t Current);

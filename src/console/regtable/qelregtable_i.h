// The register table screen: a caller's list of adapter registers (or bit
// fields of registers) with name, offset and current value, each value
// edited in place and committed through the access layer; F5 reads all
// again, F3 dumps the list to a text file, and PHY tables show the PHY's
// identity and take a PHY page, PHY address and offset base.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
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

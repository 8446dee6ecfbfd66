// Building a register table: its rows in the caller's order, their layout
// in one or two columns, and the row name's number.
#include <cstdio>
#include <cstring>
#include <string>

#include "kepos_memory.h"
#include "qelbox_i.h"
#include "qelregtable_i.h"

namespace {

constexpr uint32_t kMostWidth = 75;
constexpr uint32_t kOneColumnMostRows = 20;
constexpr uint32_t kPhyExtraRows = 2;
constexpr uint32_t kNameColumn = 2;
constexpr uint32_t kValueCell = 8;

struct KindLayout {
    uint32_t Kind;
    uint32_t FirstRow;
    uint32_t OffsetWidth;
    uint32_t ValueWidth;  // 0: per row
};

const KindLayout kLayouts[] = {
    {QEL_REGISTER_MAC, 2, 8, 8},    {QEL_REGISTER_PCI, 2, 8, 8},       {QEL_REGISTER_AUX, 2, 8, 8},
    {QEL_REGISTER_PCI_EXPRESS, 2, 8, 8}, {QEL_REGISTER_MAC_SHORT, 2, 8, 8}, {QEL_REGISTER_PHY, 4, 6, 4},
    {QEL_REGISTER_EEPROM, 4, 6, 4}, {QEL_REGISTER_MPHY, 2, 11, 8},     {QEL_REGISTER_SIDEBAND, 2, 11, 8},
    {QEL_REGISTER_ANALOG, 2, 6, 2}, {QEL_REGISTER_MIXED, 2, 7, 0},
};

const KindLayout *LayoutOf(uint32_t Kind)
{
    for (const KindLayout &layout : kLayouts) {
        if (layout.Kind == Kind) {
            return &layout;
        }
    }
    return nullptr;
}

uint32_t FieldCap(uint32_t Kind)
{
    if (Kind == QEL_REGISTER_PHY || Kind == QEL_REGISTER_EEPROM) {
        return 4;
    }
    return Kind == QEL_REGISTER_ANALOG ? 2 : 8;
}

QEL_REGISTER_ROW_NODE *NodeAt(const QEL_REGISTER_TABLE *Table, uint32_t Index)
{
    QEL_REGISTER_ROW_NODE *node = Table->First;
    for (uint32_t i = 0; node != nullptr && i < Index; i++) {
        node = node->Next;
    }
    return node;
}

// Places rows From to To - 1 as one column from the first row, its names at Left.
void PlaceColumn(QEL_REGISTER_TABLE *Table, uint32_t From, uint32_t To, uint32_t Left, uint32_t NameWidth,
                 const KindLayout &Layout)
{
    QEL_REGISTER_ROW_NODE *node = NodeAt(Table, From);
    for (uint32_t i = From; i < To && node != nullptr; i++, node = node->Next) {
        uint8_t row = static_cast<uint8_t>(Layout.FirstRow + (i - From));
        node->NameRow = node->OffsetRow = row;
        node->NameColumn = static_cast<uint8_t>(Left);
        node->OffsetColumn = static_cast<uint8_t>(Left + NameWidth + 1);
        uint32_t width = _QelRowValueWidth(Table, node);
        uint32_t valueColumn = Left + NameWidth + Layout.OffsetWidth + 2;
        if (Table->Kind == QEL_REGISTER_MIXED) {
            valueColumn += kValueCell - width;  // right-aligned in its cell
        }
        node->Value.Row = row;
        node->Value.Column = static_cast<uint8_t>(valueColumn);
        node->Value.Width = static_cast<uint8_t>(width);
    }
}

}  // namespace

uint32_t _QelRowValueWidth(const QEL_REGISTER_TABLE *Table, const QEL_REGISTER_ROW_NODE *Row)
{
    const KindLayout *layout = LayoutOf(Table->Kind);
    if (layout == nullptr) {
        return kValueCell;
    }
    if (layout->ValueWidth != 0) {
        return layout->ValueWidth;
    }
    uint32_t cap = FieldCap(Row->Target.Kind);
    uint32_t digits = QelBitFieldDigits(Row->Target.FieldLength);
    return digits == 0 || digits > cap ? cap : digits;
}

QEL_REGISTER_TABLE *_QelCreateRegisterTable(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, const char *Title)
{
    auto *table = static_cast<QEL_REGISTER_TABLE *>(KEP_ALLOCATE(sizeof(QEL_REGISTER_TABLE)));
    if (table == nullptr) {
        return nullptr;
    }
    table->Handle = Handle;
    table->Kind = Kind;
    std::snprintf(table->Title, sizeof table->Title, "[ %.*s ]", static_cast<int>(QEL_REGISTER_TITLE_MAX),
                  Title == nullptr ? "" : Title);
    return table;
}

KEP_STATUS _QelAddRegisterRow(QEL_REGISTER_TABLE *Table, const QEL_REGISTER_ROW *Row)
{
    auto *node = static_cast<QEL_REGISTER_ROW_NODE *>(KEP_ALLOCATE(sizeof(QEL_REGISTER_ROW_NODE)));
    if (node == nullptr) {
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    node->Target = {Row->Kind, Row->Page, Row->FieldStart, Row->FieldLength};
    std::snprintf(node->Name, sizeof node->Name, "%.*s", static_cast<int>(QEL_REGISTER_NAME_SIZE - 1), Row->Name);
    node->NameShown = node->OffsetShown = 1;
    node->Offset = Row->Offset;
    (void)QelInitControl(&node->Value, QEL_CONTROL_BUTTON, true);
    node->Value.Spare = &node->Target;
    _QelAppendRow(&Table->First, node);
    Table->RowCount++;
    return KEP_SUCCESS;
}

KEP_STATUS QelFreeRegisterTable(QEL_REGISTER_TABLE *Table)
{
    if (Table == nullptr) {
        return KEP_SUCCESS;
    }
    _QelFreeRows(Table->First);
    KEP_FREE(Table);
    return KEP_SUCCESS;
}

uint32_t _QelLongestRowName(const QEL_REGISTER_TABLE *Table, uint32_t From, uint32_t To)
{
    if (From == To) {
        From = 0;
        To = Table->RowCount;
    }
    uint32_t longest = 0;
    QEL_REGISTER_ROW_NODE *node = NodeAt(Table, From);
    for (uint32_t i = From; i < To && node != nullptr; i++, node = node->Next) {
        char name[QEL_REGISTER_NAME_SIZE];
        _QelFormatRowName(node->Name, i, name, sizeof name);
        uint32_t length = static_cast<uint32_t>(std::strlen(name));
        longest = length > longest ? length : longest;
    }
    return longest;
}

KEP_STATUS _QelLayoutRegisterTable(QEL_REGISTER_TABLE *Table, uint32_t Columns)
{
    const KindLayout *layout = LayoutOf(Table->Kind);
    if (layout == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Columns == 0) {
        bool extra = Table->Kind == QEL_REGISTER_PHY || Table->Kind == QEL_REGISTER_EEPROM;
        Columns = Table->RowCount + (extra ? kPhyExtraRows : 0) <= kOneColumnMostRows ? 1 : 2;
    }
    Table->Columns = Columns;
    uint32_t valueWidth = layout->ValueWidth != 0 ? layout->ValueWidth : kValueCell;
    uint32_t half = Columns == 2 ? (Table->RowCount + 1) / 2 : Table->RowCount;
    uint32_t firstNames = _QelLongestRowName(Table, 0, half == 0 ? 0 : half);
    uint32_t secondNames = Columns == 2 ? _QelLongestRowName(Table, half, Table->RowCount) : 0;
    if (Columns == 2 && half == Table->RowCount) {
        secondNames = 0;
    }
    uint32_t needed = Columns == 2 ? firstNames + secondNames + 2 * (valueWidth + layout->OffsetWidth) + 4
                                   : valueWidth + firstNames + layout->OffsetWidth + 4;
    if (needed > kMostWidth) {
        QelErrorMessage("Internal Error: Screen exceeds horizontal columns by %d characters",
                        static_cast<int>(needed - kMostWidth));
        return QEL_STATUS_SCREEN_TOO_WIDE;
    }
    PlaceColumn(Table, 0, half, kNameColumn, firstNames, *layout);
    if (Columns == 2) {
        uint32_t left = kNameColumn + firstNames + layout->OffsetWidth + valueWidth + 3;
        PlaceColumn(Table, half, Table->RowCount, left, secondNames, *layout);
    }
    return KEP_SUCCESS;
}

void _QelFormatRowName(const char *Name, uint32_t Index, char *Out, uint32_t Size)
{
    std::string text;
    bool used = false;
    for (const char *c = Name; *c != '\0'; c++) {
        if (*c != '%') {
            text += *c;
            continue;
        }
        if (c[1] == '%') {
            text += '%';
            c++;
            continue;
        }
        const char *end = c + 1;
        while (*end >= '0' && *end <= '9') {
            end++;
        }
        bool number = *end == 'd' || *end == 'u' || *end == 'x' || *end == 'X';
        if (!number || used) {
            text += *c;
            continue;
        }
        std::string conversion(c, static_cast<size_t>(end - c));
        conversion += *end == 'd' ? 'u' : *end;
        char formatted[32];
        std::snprintf(formatted, sizeof formatted, conversion.c_str(), Index);
        text += formatted;
        used = true;
        c = end;
    }
    std::snprintf(Out, Size, "%s", text.c_str());
}

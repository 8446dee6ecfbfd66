// Dumping a register table to the text file the operator names.
#include <cstdio>

#include "kepos_file.h"
#include "qelbox_i.h"
#include "qelregtable_i.h"
#include "qelwindow_i.h"

namespace {

struct DumpHeader {
    uint32_t Kind;
    const char *Title;
    const char *Columns;
    bool Named;        // the line carries the row's name
    bool WideOffset;   // "%08x" offsets
};

const DumpHeader kHeaders[] = {
    {QEL_REGISTER_MAC, "MAC Registers\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_AUX, "MAC Registers\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_PHY, "PHY Registers\n", "Offset   Value\n", false, false},
    {QEL_REGISTER_MPHY, "mPHY Registers\n", "Offset      Value\n", false, true},
    {QEL_REGISTER_SIDEBAND, "KWBX SB Registers\n", "Offset      Value\n", false, true},
    {QEL_REGISTER_PCI, "Pci Registers\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_ANALOG, "Analog Registers\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_EEPROM, "EEPROM Values\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_PCI_EXPRESS, "Pci(e) Registers\n", "Offset   Value     Description\n", true, false},
    {QEL_REGISTER_MIXED, "Register Contents\n", "Offset   Value     Description\n", true, false},
};

const DumpHeader *HeaderOf(uint32_t Kind)
{
    for (const DumpHeader &header : kHeaders) {
        if (header.Kind == Kind) {
            return &header;
        }
    }
    return nullptr;
}

bool Written(int Result) { return Result >= 0; }

// Writes the table; false when a write fails.
bool WriteTable(FILE *Stream, const QEL_REGISTER_TABLE *Table)
{
    const DumpHeader *header = HeaderOf(Table->Kind);
    bool ok = true;
    bool first = true;
    uint32_t index = 0;
    for (const QEL_REGISTER_ROW_NODE *node = Table->First; node != nullptr && ok; node = node->Next, index++) {
        uint32_t kind = Table->Kind == QEL_REGISTER_MIXED ? node->Target.Kind : Table->Kind;
        if (header == nullptr || kind == QEL_REGISTER_MAC_SHORT || kind == QEL_REGISTER_I2C) {
            continue;
        }
        if (first) {
            ok = Written(std::fputs(header->Title, Stream)) && Written(std::fputs(header->Columns, Stream));
            first = false;
        }
        char offset[16];
        std::snprintf(offset, sizeof offset, header->WideOffset ? "%08X" : "%05X", node->Offset);
        if (header->Named) {
            char name[QEL_REGISTER_NAME_SIZE];
            _QelFormatRowName(node->Name, index, name, sizeof name);
            ok = ok && Written(std::fprintf(Stream, "0x%s  %s  %s\n", offset, node->Value.Text, name));
        } else {
            ok = ok && Written(std::fprintf(Stream, "0x%s  %s\n", offset, node->Value.Text));
        }
    }
    return ok;
}

}  // namespace

void _QelDumpRegisterTable(QEL_REGISTER_TABLE *Table)
{
    const char *answer = QelInputBox("Please enter filename to dump contents:", "", true, QEL_BOX_STYLE_SCHEME);
    if (answer == nullptr || answer[0] == '\0') {
        return;
    }
    char path[QEL_INPUT_ANSWER_SIZE];
    std::snprintf(path, sizeof path, "%s", answer);
    FILE *stream = KepOpenFile(path, "w");
    if (stream == nullptr) {
        QelErrorMessage("Cannot open file for writing.");
        return;
    }
    (void)QelShowInfoBox("Dumping Contents...", 0, 0, QEL_BOX_SCHEME_COLOR, QEL_BOX_SCHEME_COLOR);
    bool written = WriteTable(stream, Table);
    written = std::fflush(stream) == 0 && written;
    written = KepCloseFile(stream) == 0 && written;
    if (!written) {
        // A dump the disk could not take whole is not left behind.
        (void)std::remove(path);
        (void)QelRedrawScreen();
        QelErrorMessage("Cannot write file %s.", path);
        return;
    }
    (void)QelRedrawScreen();
}

// Saving the whole buffer to the file the operator names, one row's worth
// of values a line.
#include <cstdio>
#include <string>

#include "kepos_file.h"
#include "qelbox_i.h"
#include "qelmemoryview_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

QEL_SCREEN_CELL g_Image[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};

bool WriteBuffer(FILE *Stream, const QEL_MEMORY_VIEW &View)
{
    const uint32_t lines = (View.Count + View.Columns - 1) / View.Columns;
    const int digits = static_cast<int>(View.ElementBytes * 2);
    for (uint32_t line = 0; line < lines; line++) {
        std::string text;
        for (uint32_t c = 0; c < View.Columns; c++) {
            uint32_t element = line * View.Columns + c;
            uint64_t value = element < View.Count ? _QelMemoryElement(View, element) : 0;
            char cell[24];
            std::snprintf(cell, sizeof cell, "%s%0*llX", c == 0 ? "" : " ", digits,
                          static_cast<unsigned long long>(value));
            text += cell;
        }
        text += '\n';
        if (std::fputs(text.c_str(), Stream) < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void _QelSaveMemoryBuffer(QEL_MEMORY_VIEW *View)
{
    (void)QelSaveScreen(g_Image);
    const char *answer = QelInputBox("              Enter Legal File Name for this OS               ", "", true,
                                     QEL_BOX_STYLE_SCHEME);
    std::string path = answer == nullptr ? std::string() : std::string(answer);
    (void)QelRestoreScreen(g_Image);
    if (path.empty()) {
        return;
    }
    FILE *stream = KepOpenFile(path.c_str(), "w");
    if (stream == nullptr) {
        QelErrorMessage("Could not open file for writing");
        return;
    }
    bool written = WriteBuffer(stream, *View);
    written = std::fflush(stream) == 0 && written;
    written = KepCloseFile(stream) == 0 && written;
    if (!written) {
        // A file the disk could not take whole is not left behind.
        (void)std::remove(path.c_str());
        QelErrorMessage("Could not write file %s", path.c_str());
    }
}

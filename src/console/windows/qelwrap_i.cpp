// Word wrapping of a text into lines of a given width.
#include <cstring>

#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

bool IsLineEnd(char Character) { return Character == '\r' || Character == '\n'; }

}  // namespace

void _QelWrapText(const char *Text, char (*Lines)[QEL_WRAP_LINE_SIZE], uint8_t *Count, uint8_t *Longest,
                  uint32_t Most, uint32_t Width)
{
    if (Count != nullptr) {
        *Count = 0;
    }
    if (Longest != nullptr) {
        *Longest = 0;
    }
    if (Text == nullptr || Lines == nullptr || Count == nullptr || Longest == nullptr || Text[0] == '\0' ||
        Most == 0 || Width > QEL_WRAP_MAX_WIDTH || Width == 0) {
        return;
    }
    if (Most > UINT8_MAX) {
        Most = UINT8_MAX;
    }
    const char *p = Text;
    while (IsLineEnd(*p)) {
        p++;
    }
    uint32_t count = 0;
    uint32_t longest = 0;
    auto store = [&](const char *Start, size_t Length) {
        Lines[count][0] = '\0';
        if (Length < QEL_WRAP_MAX_WIDTH) {
            std::memcpy(Lines[count], Start, Length);
            Lines[count][Length] = '\0';
        }
        if (Length > longest) {
            longest = static_cast<uint32_t>(Length);
        }
        count++;
    };
    while (count < Most) {
        while (*p == ' ') {
            p++;
        }
        if (*p == '\0') {
            break;
        }
        size_t rest = std::strlen(p);
        size_t window = rest < Width ? rest : Width;
        const char *feed = static_cast<const char *>(std::memchr(p, '\n', window));
        if (feed != nullptr) {
            store(p, static_cast<size_t>(feed - p));
            p = feed + 1;
            // Each further line feed in a row is an empty line.
            while (*p == '\n' && count < Most) {
                store(p, 0);
                p++;
            }
            continue;
        }
        if (rest <= Width) {
            store(p, rest);
            break;
        }
        size_t cut = 0;
        for (size_t i = Width; i > 0; i--) {
            if (p[i] == ' ') {
                cut = i;
                break;
            }
        }
        if (cut == 0) {
            // A word longer than the width is cut; the next line goes on
            // with the rest of the word.
            cut = Width;
        }
        store(p, cut);
        p += cut;
    }
    *Count = static_cast<uint8_t>(count);
    *Longest = static_cast<uint8_t>(longest);
}

void _QelWrapTextDefault(const char *Text, char (*Lines)[QEL_WRAP_LINE_SIZE], uint8_t *Count, uint8_t *Longest)
{
    uint32_t rows = QelGetScreenRows();
    uint32_t most = rows > QEL_WRAP_DEFAULT_MARGIN_ROWS ? rows - QEL_WRAP_DEFAULT_MARGIN_ROWS : 0;
    _QelWrapText(Text, Lines, Count, Longest, most, QEL_WRAP_DEFAULT_WIDTH);
}

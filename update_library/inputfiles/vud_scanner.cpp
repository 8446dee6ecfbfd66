// The line and word scanner of the update library.
#include "vud_scanner.h"

#include <cstring>
#include <string>

#include "vud_log.h"

namespace {

constexpr uint32_t kLastIndex = VUD_SCAN_LINE_SIZE - 1;  // 1,075: never scanned past

struct ScannerState {
    char Line[VUD_SCAN_LINE_SIZE] = {};
    uint32_t Position = 0;
    uint32_t LineNumber = 0;
    const char *CommentMarker = nullptr;
    char String[VUD_SCAN_LINE_SIZE] = {};
    const char *Cursor = nullptr;
};

ScannerState g_scanner;

// Reads the next physical line (at most 1,075 bytes) into the line buffer.
bool ReadLine(FILE *File)
{
    if (std::fgets(g_scanner.Line, VUD_SCAN_LINE_SIZE, File) == nullptr) {
        g_scanner.Line[0] = '\0';
        return false;
    }
    g_scanner.LineNumber++;
    g_scanner.Position = 0;
    return true;
}

// The edits of a freshly read line: a line end is guaranteed, the comment is
// cut off, leading blanks go.
void PrepareLine(void)
{
    char *line = g_scanner.Line;
    size_t length = std::strlen(line);
    char last = line[length - 1];
    if (last != '\n' && last != '\r') {
        if (length >= kLastIndex) {
            line[kLastIndex - 1] = '\r';
        } else {
            line[length] = '\r';
            line[length + 1] = '\0';
        }
    }
    if (g_scanner.CommentMarker != nullptr && g_scanner.CommentMarker[0] != '\0') {
        char *comment = std::strstr(line, g_scanner.CommentMarker);
        if (comment != nullptr) {
            comment[0] = '\r';
            comment[1] = '\0';
        }
    }
    size_t blanks = std::strspn(line, " \t");
    std::memmove(line, line + blanks, std::strlen(line + blanks) + 1);
}

}  // namespace

void _VudResetScanner(void)
{
    g_scanner.Line[0] = '\0';
    g_scanner.Position = 0;
    g_scanner.LineNumber = 0;
}

void _VudSetCommentMarker(const char *Marker) { g_scanner.CommentMarker = Marker; }

uint32_t _VudGetLineNumber(void) { return g_scanner.LineNumber; }

uint32_t _VudGetWord(FILE *File, const char *Delimiters, char *Word, uint32_t WordSize, uint32_t *LineCounter,
                     char *DelimiterOut, bool AllowLeadingColon)
{
    if (File == nullptr || Delimiters == nullptr || Word == nullptr || WordSize == 0) {
        return VUD_SYNTAX_ERROR;
    }
    size_t delimiterCount = strnlen(Delimiters, 3);
    for (;;) {
        const char *line = g_scanner.Line;
        for (uint32_t i = g_scanner.Position; i < kLastIndex && line[i] != '\0'; i++) {
            for (size_t d = 0; d < delimiterCount; d++) {
                if (line[i] != Delimiters[d] && !(line[i] == '\r' && Delimiters[d] == '\n')) {
                    continue;
                }
                size_t length = i - g_scanner.Position;
                if (length > WordSize - 1) {
                    length = WordSize - 1;
                }
                std::memcpy(Word, line + g_scanner.Position, length);
                Word[length] = '\0';
                if (DelimiterOut != nullptr) {
                    *DelimiterOut = Delimiters[d];
                }
                g_scanner.Position = i + 1;
                return VUD_SUCCESS;
            }
        }
        if (!ReadLine(File)) {
            return VUD_END_OF_FILE;
        }
        if (LineCounter != nullptr) {
            (*LineCounter)++;
        }
        if (g_scanner.Line[0] == '\0') {
            return VUD_SYNTAX_ERROR;
        }
        PrepareLine();
        if (!AllowLeadingColon && g_scanner.Line[0] == ':') {
            if (LineCounter != nullptr) {
                VudLogMessage(VUD_LOG_ERROR, "Read config file error. Incorrect line %d.\n", *LineCounter);
            }
            return VUD_SYNTAX_ERROR;
        }
    }
}

uint32_t _VudUngetWord(const char *Word)
{
    uint32_t position = g_scanner.Position;
    if (Word == nullptr || position == 0) {
        return VUD_SYNTAX_ERROR;
    }
    size_t length = std::strlen(Word);
    uint32_t end = position - 1;  // the delimiter that ended the word
    if (length > end || std::memcmp(g_scanner.Line + end - length, Word, length) != 0) {
        return VUD_SYNTAX_ERROR;
    }
    g_scanner.Position = end - static_cast<uint32_t>(length);
    return VUD_SUCCESS;
}

uint32_t _VudGetXmlTag(FILE *File, char *Tag, uint32_t TagSize)
{
    if (File == nullptr || Tag == nullptr || TagSize == 0) {
        return VUD_SYNTAX_ERROR;
    }
    Tag[0] = '\0';
    std::string element;
    bool inside = false;
    bool skipped = false;
    uint32_t depth = 0;
    uint32_t start = 0;
    for (;;) {
        const char *line = g_scanner.Line;
        uint32_t i = g_scanner.Position;
        for (; i < kLastIndex && line[i] != '\0'; i++) {
            char character = line[i];
            if (!inside) {
                if (character == '<') {
                    inside = true;
                    depth = 1;
                    start = i;
                }
                continue;
            }
            if (character == '<') {
                depth++;
            } else if (character == '>' && depth > 1) {
                depth--;
            } else if (character == '>') {
                element.append(line + start, i + 1 - start);
                if (element.size() + 1 < TagSize) {
                    std::memcpy(Tag, element.c_str(), element.size() + 1);
                    g_scanner.Position = i + 1;
                    return skipped ? VUD_BUFFER_TOO_SMALL : VUD_SUCCESS;
                }
                // Too large for the caller: the element and the rest of its line go.
                size_t keep = TagSize < 10 ? 1 : 9;
                std::string shown = element.substr(0, keep < TagSize ? keep : TagSize - 1);
                std::memcpy(Tag, shown.c_str(), shown.size() + 1);
                VudDebugPrint("String buffer to small - skipping section '%s'\n", Tag);
                element.clear();
                inside = false;
                skipped = true;
                break;
            }
        }
        if (inside) {
            element.append(line + start, i - start);
            start = 0;
        }
        if (!ReadLine(File)) {
            return VUD_END_OF_FILE;
        }
    }
}

uint32_t _VudGetWordFromString(const char *Text, const char *StartCharacters, const char *EndCharacters,
                               uint32_t Keep, char *Word, uint32_t WordSize)
{
    if (Text != nullptr) {
        std::strncpy(g_scanner.String, Text, VUD_SCAN_LINE_SIZE - 1);
        g_scanner.String[VUD_SCAN_LINE_SIZE - 1] = '\0';
        g_scanner.Cursor = g_scanner.String;
    }
    if (Word != nullptr && WordSize > 0) {
        Word[0] = '\0';
    }
    const char *cursor = g_scanner.Cursor;
    if (cursor == nullptr || *cursor == '\0') {
        return VUD_SCAN_NO_WORD;
    }
    bool keep = (Keep & VUD_SCAN_KEEP_DELIMITERS) != 0;
    const char *begin = cursor;
    const char *searchFrom = cursor + 1;
    if (StartCharacters != nullptr) {
        const char *found = std::strpbrk(cursor, StartCharacters);
        if (found == nullptr) {
            return VUD_SCAN_NO_WORD;
        }
        begin = keep ? found : found + 1;
        searchFrom = found + 1;
    }
    const char *end = cursor + std::strlen(cursor);
    uint32_t result = VUD_SUCCESS;
    const char *next = end;
    if (EndCharacters != nullptr) {
        const char *found = std::strpbrk(searchFrom, EndCharacters);
        if (found == nullptr) {
            result = VUD_SCAN_UNTERMINATED;
        } else {
            end = keep ? found + 1 : found;
            next = found + 1;
        }
    }
    g_scanner.Cursor = next;
    size_t length = end > begin ? static_cast<size_t>(end - begin) : 0;
    if (Word == nullptr || WordSize < 2 || length > WordSize - 2) {
        return VUD_BUFFER_TOO_SMALL;
    }
    std::memcpy(Word, begin, length);
    Word[length] = '\0';
    return result;
}

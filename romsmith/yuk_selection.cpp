// The prompts of interactive mode.
#include "yuk_selection.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "qelhelper_i.h"
#include "vud_log.h"

namespace {

constexpr uint32_t kLineSize = 1024;  // at most 1,023 characters and the terminator

YUK_INDEX_BUFFER g_indexBuffer;

YUK_SELECTION_ENTRY g_fullTable[] = {
    {"all", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"a", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"exit", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"x", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"recover", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"r", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"update", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"u", YUK_SELECTION_KEYWORD, 0, nullptr},
    {nullptr, YUK_SELECTION_INDEX_LIST, 0, &g_indexBuffer},
    {nullptr, YUK_SELECTION_END, 0, nullptr},
};

YUK_SELECTION_ENTRY g_shortTable[] = {
    {"all", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"a", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"exit", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"x", YUK_SELECTION_KEYWORD, 0, nullptr},
    {nullptr, YUK_SELECTION_INDEX_LIST, 0, &g_indexBuffer},
    {nullptr, YUK_SELECTION_END, 0, nullptr},
};

YUK_SELECTION_ENTRY g_yesNoTable[] = {
    {"yes", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"y", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"no", YUK_SELECTION_KEYWORD, 0, nullptr},
    {"n", YUK_SELECTION_KEYWORD, 0, nullptr},
    {nullptr, YUK_SELECTION_END, 0, nullptr},
};

FILE *g_input = nullptr;

FILE *Input(void) { return g_input != nullptr ? g_input : stdin; }

// Splits the answer at every comma into the entry's index buffer; false when
// a piece is not a non-empty run of digits or there are too many. An empty
// answer is a list of no numbers.
bool TakeIndexList(const char *Line, YUK_INDEX_BUFFER *Buffer)
{
    char copy[kLineSize];
    std::snprintf(copy, sizeof(copy), "%s", Line);
    uint32_t count = 0;
    char *piece = copy;
    while (copy[0] != '\0' && piece != nullptr) {
        char *comma = std::strchr(piece, ',');
        if (comma != nullptr) {
            *comma = '\0';
        }
        if (!IsDecimalNumber(piece)) {
            return false;
        }
        if (count == YUK_MAX_INDEXES) {
            std::printf("Too many input parameters\n");
            return false;
        }
        unsigned long value = std::strtoul(piece, nullptr, 10);
        Buffer->Indexes[count++] = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
        piece = comma == nullptr ? nullptr : comma + 1;
    }
    Buffer->Count = count;
    return true;
}

// Walks the table for the answer; true when an entry was chosen.
bool Choose(const char *Line, YUK_SELECTION_ENTRY *Table)
{
    for (YUK_SELECTION_ENTRY *entry = Table; entry->Kind != YUK_SELECTION_END; entry++) {
        if (entry->Kind == YUK_SELECTION_KEYWORD) {
            if (QelCompareNoCase(entry->Keyword, Line) == 0) {
                entry->Chosen = 1;
                return true;
            }
        } else if (entry->Kind == YUK_SELECTION_INDEX_LIST && entry->IndexBuffer != nullptr) {
            if (TakeIndexList(Line, entry->IndexBuffer)) {
                entry->Chosen = 1;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

YUK_SELECTION_ENTRY *_GetFullSelectionTable(void) { return g_fullTable; }
YUK_SELECTION_ENTRY *_GetShortSelectionTable(void) { return g_shortTable; }
YUK_SELECTION_ENTRY *_GetYesNoSelectionTable(void) { return g_yesNoTable; }

bool ReadInteractiveSelection(const char *Prompt, YUK_SELECTION_ENTRY *Table)
{
    if (Table == nullptr) {
        return false;
    }
    for (;;) {
        for (YUK_SELECTION_ENTRY *entry = Table; entry->Kind != YUK_SELECTION_END; entry++) {
            entry->Chosen = 0;
        }
        std::printf("%s", Prompt != nullptr ? Prompt : "");
        std::fflush(stdout);
        char line[kLineSize];
        if (std::fgets(line, sizeof(line), Input()) == nullptr) {
            VudDebugPrint("Error while reading terminal input - %X\n", static_cast<unsigned>(std::ferror(Input())));
            return false;
        }
        line[std::strcspn(line, "\n")] = '\0';
        if (Choose(line, Table)) {
            return true;
        }
        std::printf("Not valid input\n");
    }
}

bool IsSelectionChosen(const YUK_SELECTION_ENTRY *Table, const char *Keyword)
{
    if (Table == nullptr) {
        return false;
    }
    for (const YUK_SELECTION_ENTRY *entry = Table; entry->Kind != YUK_SELECTION_END; entry++) {
        bool same = (Keyword == nullptr) ? entry->Keyword == nullptr
                                         : entry->Keyword != nullptr && std::strcmp(entry->Keyword, Keyword) == 0;
        if (same) {
            return entry->Chosen != 0;
        }
    }
    return false;
}

YUK_INDEX_BUFFER *_GetChosenIndexBuffer(YUK_SELECTION_ENTRY *Table)
{
    if (Table == nullptr) {
        return nullptr;
    }
    for (YUK_SELECTION_ENTRY *entry = Table; entry->Kind != YUK_SELECTION_END; entry++) {
        if (entry->Kind == YUK_SELECTION_INDEX_LIST && entry->Chosen != 0) {
            return entry->IndexBuffer;
        }
    }
    return nullptr;
}

void PrintInteractiveOptions(bool NormalDevices, bool RecoveryDevices, YUK_SELECTION_ENTRY **Table)
{
    if (NormalDevices && RecoveryDevices) {
        std::printf("Options: Adapter Index List (comma-separated), [A]ll, [U]pdate, [R]ecover, e[X]it\n");
    } else {
        if (Table != nullptr) {
            *Table = g_shortTable;
        }
        std::printf("Options: Adapter Index List (comma-separated), [A]ll, e[X]it\n");
    }
    std::fflush(stdout);
}

bool IsDecimalNumber(const char *Text)
{
    if (Text == nullptr || Text[0] == '\0') {
        return false;
    }
    for (const char *c = Text; *c != '\0'; c++) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

void _SetInteractiveInputForTest(FILE *Stream) { g_input = Stream; }

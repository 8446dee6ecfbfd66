// Markup engine: the analyzers of the two XML dialects, the OEM flow input
// file (one record per call) and the component version file (whole file,
// element by element, skipping elements the tables do not list).
#include <cstring>
#include <string>

#include "qelhelper_i.h"
#include "vud_log.h"
#include "vud_markup_internal.h"
#include "vud_scanner.h"
#include "vud_string.h"

namespace {

char g_xmlValue[VUD_MARKUP_VALUE_SIZE];
char g_elementValue[VUD_MARKUP_VALUE_SIZE];

bool EndsWith(const std::string &Text, const char *Ending)
{
    size_t length = std::strlen(Ending);
    return Text.size() >= length && Text.compare(Text.size() - length, length, Ending) == 0;
}

void LogOpenOrClose(uint32_t Type, uint32_t Line, const char *Word)
{
    if (Type == VUD_MARKUP_TYPE_OPEN_SECTION) {
        VudDebugPrint("%d: Open Section [%s]\n", Line, Word);
    } else if (Type == VUD_MARKUP_TYPE_CLOSE_SECTION) {
        VudDebugPrint("%d: Close Section [%s]\n", Line, Word);
    }
}

// Stores the quoted value of an OEM input element by the record's type.
uint32_t StoreXmlValue(VUD_MARKUP *Record, const char *Value)
{
    uint32_t type = Record->ValueType;
    bool numeric = type == VUD_MARKUP_TYPE_INT32 || type == VUD_MARKUP_TYPE_HEX32 || type == VUD_MARKUP_TYPE_HEX16;
    if (!numeric && type != VUD_MARKUP_TYPE_TEXT) {
        return 0;
    }
    if (Record->Destination == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", _VudMarkupKeywordText(Record));
        return VUD_SYNTAX_ERROR;
    }
    if (numeric && type != VUD_MARKUP_TYPE_INT32 && !QelIsHexString(Value)) {
        VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is incorrect.\n", _VudMarkupKeywordText(Record));
        return VUD_SYNTAX_ERROR;
    }
    uint32_t status = _VudStoreMarkupValue(Record, Value, false);
    return numeric && status != 0 ? VUD_SYNTAX_ERROR : status;
}

// Searches a word among the keyword records of one table.
VUD_MARKUP *FindKeyword(VUD_MARKUP *Table, const char *Word)
{
    for (VUD_MARKUP *record = Table; record != nullptr && record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->Kind == VUD_MARKUP_KIND_KEYWORD && record->Keyword != nullptr &&
            std::strcmp(record->Keyword, Word) == 0) {
            return record;
        }
    }
    return nullptr;
}

uint32_t PushSection(VUD_LIST *SectionStack, VUD_MARKUP *Table)
{
    _VudClearMarkupTable(Table);
    uint32_t status = _VudMarkupPush(SectionStack, Table);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudListAddItem", status);
    }
    return status;
}

uint32_t PopSection(VUD_LIST *SectionStack)
{
    uint32_t status = _VudMarkupPop(SectionStack);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudListRemoveItem", status);
    }
    return status;
}

// Handles the words of one element of the component version file. Sets
// Skipped to the name of an element the tables do not list.
uint32_t AnalyzeElement(const char *Element, VUD_LIST *SectionStack, std::string &Skipped)
{
    const char *ends = " \t";
    const char *text = Element;
    for (;;) {
        char word[VUD_MARKUP_VALUE_SIZE];
        uint32_t status = _VudGetWordFromString(text, nullptr, ends, 0, word, sizeof(word));
        text = nullptr;
        if (status != 0 && status != VUD_SCAN_UNTERMINATED) {
            return 0;
        }
        _VudTrimLeft(word, " \t\r\n");
        _VudTrimRight(word, " \t\r\n");
        if (word[0] == '\0') {
            continue;
        }
        VUD_MARKUP *record = nullptr;
        status = _VudMatchXmlMarkupInSection(word, SectionStack, &record);
        if (status == VUD_MARKUP_NOT_FOUND) {
            if (word[0] == '<') {
                Skipped = word;
                if (EndsWith(Skipped, ">")) {
                    Skipped.pop_back();
                }
                if (EndsWith(Skipped, "/")) {
                    Skipped.pop_back();
                }
                return 0;
            }
            continue;
        }
        if (status != 0) {
            return status;
        }
        record->ValueText = g_elementValue;
        if (record->ValueType == VUD_MARKUP_TYPE_TEXT) {
            char value[VUD_MARKUP_VALUE_SIZE];
            status = _VudGetWordFromString(nullptr, "\"", "\"", 0, value, sizeof(value));
            if (status != 0) {
                VUD_LOG_CALL_ERROR("_VudGetWordFromString", status);
                return status;
            }
            _VudTrimLeft(value, " \t");
            _VudTrimRight(value, " \t");
            record->ValuePresent = value[0] != '\0' ? 1 : record->ValuePresent;
            _VudCopyText(g_elementValue, sizeof(g_elementValue), value);
            if (record->Destination == nullptr) {
                VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", word);
            } else {
                _VudCopyText(static_cast<char *>(record->Destination), record->Size, value);
            }
        }
        LogOpenOrClose(record->ValueType, _VudGetLineNumber(), word);
        status = _VudProcessMarkupRecord(record);
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudProcessMarkupRecord", status);
            return status;
        }
        if (word[0] == '<') {
            ends = "=\"";
        }
    }
}

}  // namespace

uint32_t _VudAnalyzeXmlFile(FILE *File, VUD_LIST *SectionStack, uint32_t *LineCounter, VUD_MARKUP **Matched)
{
    if (*LineCounter == 0) {
        _VudResetScanner();
    }
    char word[VUD_MARKUP_VALUE_SIZE];
    for (;;) {
        uint32_t status = _VudGetWord(File, " =\n", word, sizeof(word), LineCounter, nullptr, true);
        if (status == VUD_END_OF_FILE) {
            return status;
        }
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudGetWord", status);
            return status;
        }
        _VudTrimLeft(word, " \t");
        if (word[0] != '\0') {
            break;
        }
    }
    VUD_MARKUP *record = nullptr;
    uint32_t status = _VudMatchMarkupInSection(word, SectionStack, &record);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("_VudMatchMarkupInSection", status);
        return status;
    }
    *Matched = record;
    if (record->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION || record->ValueType == VUD_MARKUP_TYPE_CLOSE_SECTION ||
        record->Kind == VUD_MARKUP_KIND_HEADER) {
        LogOpenOrClose(record->Kind == VUD_MARKUP_KIND_HEADER ? VUD_MARKUP_TYPE_OPEN_SECTION : record->ValueType,
                       *LineCounter, word);
        return 0;
    }
    record->ValueText = g_xmlValue;
    char rest[VUD_MARKUP_VALUE_SIZE];
    status = _VudGetWord(File, ">", rest, sizeof(rest), LineCounter, nullptr, true);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("_VudGetWord", status);
        return status == VUD_END_OF_FILE ? VUD_SYNTAX_ERROR : status;
    }
    _VudTrimLeft(rest, " \t");
    _VudTrimRight(rest, "/?");
    if (rest[0] != '\0') {
        record->ValuePresent = 1;
    }
    g_xmlValue[0] = '\0';
    const char *first = std::strchr(rest, '"');
    const char *last = std::strrchr(rest, '"');
    if (first != nullptr && last != first) {
        std::string value(first + 1, static_cast<size_t>(last - first - 1));
        _VudCopyText(g_xmlValue, sizeof(g_xmlValue), value.c_str());
    }
    return StoreXmlValue(record, g_xmlValue);
}

bool _VudIsSkippedSectionEnd(const char *Skipped, const char *Element)
{
    if (Skipped == nullptr || Element == nullptr || Skipped[0] == '\0') {
        return false;
    }
    const std::string name = Skipped;
    const std::string element = Element;
    if (name.compare(0, 2, "<?") == 0) {
        return EndsWith(element, "?>");
    }
    if (name.size() > 1 && name[1] == '!') {
        return EndsWith(element, ">");
    }
    std::string first = element.substr(0, element.find_first_of(" \t\r\n"));
    if (EndsWith(first, "/>")) {
        first.resize(first.size() - 2);
    }
    if (first == name && EndsWith(element, "/>")) {
        return true;
    }
    return element == "</" + name.substr(1) + ">";
}

uint32_t _VudAnalyzeXmlFileNew(FILE *File, VUD_LIST *SectionStack)
{
    _VudResetScanner();
    std::string skipped;
    for (;;) {
        char element[VUD_SCAN_LINE_SIZE];
        uint32_t status = _VudGetXmlTag(File, element, sizeof(element));
        if (status == VUD_END_OF_FILE) {
            return status;
        }
        if (status != 0 && status != VUD_BUFFER_TOO_SMALL) {
            return status;
        }
        std::string copy = element;
        if (skipped.empty()) {
            status = AnalyzeElement(element, SectionStack, skipped);
            if (status != 0) {
                return status;
            }
        }
        if (!skipped.empty() && _VudIsSkippedSectionEnd(skipped.c_str(), copy.c_str())) {
            VudDebugPrint("Skipped section '%s'\n", skipped.c_str());
            skipped.clear();
        }
    }
}

uint32_t _VudMatchXmlMarkupInSection(const char *Word, VUD_LIST *SectionStack, VUD_MARKUP **Record)
{
    VUD_MARKUP *table = nullptr;
    const uint32_t begun = _VudMarkupTableToSearch(Word, Record, SectionStack, &table);
    if (begun != VUD_SUCCESS) {
        return begun;
    }
    for (VUD_MARKUP *record = table; record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->Kind == VUD_MARKUP_KIND_GROUP) {
            auto *group = reinterpret_cast<VUD_MARKUP *>(const_cast<char *>(record->Keyword));
            VUD_MARKUP *found = FindKeyword(group, Word);
            if (found == nullptr) {
                continue;
            }
            *Record = found;
            uint32_t status = _VudMarkupPush(SectionStack, group);
            if (status == 0 && found->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION && found->Destination != nullptr) {
                status = PushSection(SectionStack, static_cast<VUD_MARKUP *>(found->Destination));
            }
            return status;
        }
        if (record->Kind != VUD_MARKUP_KIND_KEYWORD || record->Keyword == nullptr ||
            std::strcmp(record->Keyword, Word) != 0) {
            continue;
        }
        *Record = record;
        switch (record->ValueType) {
        case VUD_MARKUP_TYPE_OPEN_SECTION:
            return record->Destination == nullptr ? VUD_SYNTAX_ERROR
                                                  : PushSection(SectionStack, static_cast<VUD_MARKUP *>(record->Destination));
        case VUD_MARKUP_TYPE_CLOSE_SECTION:
            return PopSection(SectionStack);
        case VUD_MARKUP_TYPE_END_OF_OPENING: {
            uint32_t status = PopSection(SectionStack);
            if (status == 0) {
                status = PopSection(SectionStack);
            }
            VUD_MARKUP *current = _VudMarkupCurrentTable(SectionStack);
            if (status == 0 && current != nullptr && current->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION &&
                current->Destination != nullptr) {
                status = PushSection(SectionStack, static_cast<VUD_MARKUP *>(current->Destination));
            }
            return status;
        }
        default:
            return VUD_SUCCESS;
        }
    }
    return VUD_MARKUP_NOT_FOUND;
}

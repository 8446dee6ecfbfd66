// Markup engine: the parse driver and the analyzers of the line-keyword files
// (messages and configuration files; EEPROM map and NVM settings files).
#include <cstring>
#include <string>

#include "vud_log.h"
#include "vud_markup_internal.h"
#include "vud_scanner.h"
#include "vud_string.h"

namespace {

constexpr const char *kKeywordDelimiters = ":\n";
constexpr const char *kValueDelimiters = "\n";
constexpr const char *kHeaderKeywordDelimiters = "=\n";
constexpr const char *kHeaderValueDelimiters = ",\n";
constexpr size_t kConfigWordSize = 1024;

// The value buffers of the analyzers; records point at them while parsing.
char g_configValue[VUD_MARKUP_VALUE_SIZE];
char g_mapValue[VUD_MARKUP_VALUE_SIZE];

void Trim(char *Text)
{
    _VudTrimLeft(Text, " \t");
    _VudTrimRight(Text, " \t");
}

// Reads a value; the end of the file right after a keyword is a syntax error.
uint32_t ReadValue(FILE *File, const char *Delimiters, char *Value, uint32_t Size, char *Delimiter)
{
    uint32_t status = _VudGetWord(File, Delimiters, Value, Size, nullptr, Delimiter, false);
    if (status == VUD_END_OF_FILE) {
        status = VUD_SYNTAX_ERROR;
    }
    if (status != 0) {
        VUD_LOG_CALL_ERROR("_VudGetWord", status);
    }
    return status;
}

bool IsConvertedType(uint32_t Type)
{
    return Type == VUD_MARKUP_TYPE_BOOL || Type == VUD_MARKUP_TYPE_INT32 || Type == VUD_MARKUP_TYPE_HEX32 ||
           Type == VUD_MARKUP_TYPE_HEX16 || Type == VUD_MARKUP_TYPE_HEX8;
}

// Validates the current section at the end of a file: 132 when it holds.
uint32_t CloseAtEndOfFile(VUD_LIST *SectionStack)
{
    VUD_MARKUP *table = _VudMarkupCurrentTable(SectionStack);
    if (table == nullptr) {
        return VUD_MARKUP_NO_SECTION;
    }
    uint32_t status = _VudHandleCloseSection(table);
    return status != 0 ? status : VUD_END_OF_FILE;
}

// Reads and stores the value of one matched record of a configuration or
// messages file. Delimiter receives the last delimiter seen.
uint32_t ReadConfigValue(FILE *File, VUD_MARKUP *Record, uint32_t Type, const char *Delimiters, char *Delimiter)
{
    char value[kConfigWordSize] = "";
    if (Type == VUD_MARKUP_TYPE_IGNORE) {
        return ReadValue(File, Delimiters, value, sizeof(value), nullptr);
    }
    if (IsConvertedType(Type) || Type == VUD_MARKUP_TYPE_TEXT) {
        uint32_t status = ReadValue(File, Delimiters, value, sizeof(value), Type == VUD_MARKUP_TYPE_TEXT ? nullptr : Delimiter);
        if (status == 0) {
            status = _VudProcessMarkupWord(Record, value, g_configValue);
        }
        if (status != 0) {
            return status;
        }
        if (g_configValue[0] != '\0') {
            Record->ValuePresent = 1;
            return _VudStoreMarkupValue(Record, g_configValue, false);
        }
        if (Type == VUD_MARKUP_TYPE_HEX32) {
            VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", _VudMarkupKeywordText(Record));
        }
        return 0;
    }
    if (Type == VUD_MARKUP_TYPE_HANDLER_TEXT) {
        uint32_t status = ReadValue(File, Delimiters, value, sizeof(value), nullptr);
        if (status != 0) {
            return status;
        }
        Trim(value);
        Record->ValuePresent = value[0] != '\0' ? 1 : Record->ValuePresent;
        _VudCopyText(g_configValue, 1024, value);
    }
    return 0;
}

// The line-keyword analyzer of the messages and configuration files: reads
// the whole file and answers 132 at its normal end.
uint32_t _VudParseConfigFile(FILE *File, VUD_LIST *SectionStack, uint32_t Mode)
{
    _VudResetScanner();
    const char *keywordDelimiters = kKeywordDelimiters;
    const char *valueDelimiters = kValueDelimiters;
    bool headerOpen = false;
    uint32_t lastType = VUD_MARKUP_TYPE_CLOSE_SECTION;
    uint32_t lineCounter = 0;
    for (;;) {
        char word[kConfigWordSize];
        char delimiter = '\0';
        uint32_t status = _VudGetWord(File, keywordDelimiters, word, sizeof(word), &lineCounter, &delimiter, false);
        if (status == VUD_END_OF_FILE) {
            // Every configuration file ends with the end of a section.
            if (Mode == VUD_MARKUP_MODE_CONFIG && lastType != VUD_MARKUP_TYPE_CLOSE_SECTION) {
                VudLogMessage(VUD_LOG_ERROR, "Missing end of section declaration.\n");
                VudDebugPrint("Last keyword incorrect - last section was not closed\n");
                return VUD_SYNTAX_ERROR;
            }
            return CloseAtEndOfFile(SectionStack);
        }
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudGetWord", status);
            return status;
        }
        std::string raw = word;
        Trim(word);
        if (word[0] == '\0') {
            continue;
        }
        lineCounter = _VudGetLineNumber();

        VUD_MARKUP *record = nullptr;
        status = _VudMatchMarkupInSection(word, SectionStack, &record);
        if (status == VUD_MARKUP_NOT_FOUND) {
            VudLogMessage(VUD_LOG_ERROR, "Unknown keyword '%s' in line %d.\n", word, lineCounter);
            return status;
        }
        if (status == VUD_MARKUP_RAW_LINE) {
            status = _VudUngetWord(raw.c_str());
            if (status != 0) {
                VudDebugPrint("_VudUngetWord failed (keyword: '%s')\n", word);
                return status;
            }
        } else if (status != 0) {
            return status;
        }

        record->ValueText = g_configValue;
        uint32_t type = record->Kind == VUD_MARKUP_KIND_HEADER ? VUD_MARKUP_TYPE_OPEN_SECTION : record->ValueType;
        if (type == VUD_MARKUP_TYPE_OPEN_SECTION) {
            VudDebugPrint("%d: Open Section [%s]\n", lineCounter, word);
            if (record->Kind == VUD_MARKUP_KIND_HEADER) {
                VudDebugPrint("%d: Header Section [%s]\n", lineCounter, word);
                headerOpen = true;
                keywordDelimiters = kHeaderKeywordDelimiters;
                valueDelimiters = kHeaderValueDelimiters;
            }
        } else if (type == VUD_MARKUP_TYPE_CLOSE_SECTION) {
            VudDebugPrint("%d: Close Section [%s]\n", lineCounter, word);
            keywordDelimiters = kKeywordDelimiters;
            valueDelimiters = kValueDelimiters;
            headerOpen = false;
        } else {
            status = ReadConfigValue(File, record, type, valueDelimiters, &delimiter);
            if (status != 0) {
                return status;
            }
        }

        status = _VudProcessMarkupRecord(record);
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudProcessMarkupRecord", status);
            return status;
        }

        const char closing[2] = {delimiter, '\0'};
        status = _VudCloseHeaderSection(SectionStack, closing);
        if (status == 0) {
            if (headerOpen) {
                VudDebugPrint("%d: Close Section [%s]\n", lineCounter, word);
            }
            headerOpen = false;
            keywordDelimiters = kKeywordDelimiters;
            valueDelimiters = kValueDelimiters;
        } else if (status != VUD_MARKUP_NOT_FOUND) {
            VudDebugPrint("%d: _VudCloseHeaderSection error: 0x%X\n", lineCounter, status);
            return status;
        }
        lastType = record->ValueType;
    }
}

// The raw-line analyzer of the EEPROM map and NVM settings files: one
// matched record per call, 132 at the end of the file.
uint32_t _VudAnalyzeNvmMapFile(FILE *File, VUD_LIST *SectionStack, uint32_t *LineCounter, VUD_MARKUP **Matched)
{
    if (*LineCounter == 0) {
        _VudResetScanner();
    }
    char word[VUD_SCAN_LINE_SIZE];
    std::string raw;
    for (;;) {
        uint32_t status = _VudGetWord(File, kKeywordDelimiters, word, sizeof(word), LineCounter, nullptr, false);
        if (status == VUD_END_OF_FILE) {
            status = CloseAtEndOfFile(SectionStack);
            if (status != VUD_END_OF_FILE) {
                VUD_LOG_CALL_ERROR("_VudHandleCloseSection", status);
            }
            return status;
        }
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudGetWord", status);
            return status;
        }
        raw = word;
        Trim(word);
        if (word[0] != '\0') {
            break;
        }
    }
    VUD_MARKUP *record = nullptr;
    uint32_t status = _VudMatchMarkupInSection(word, SectionStack, &record);
    if (status == VUD_MARKUP_NOT_FOUND) {
        VudLogMessage(VUD_LOG_ERROR, "Unknown keyword '%s' in line %d.\n", word, *LineCounter);
        return status;
    }
    if (status == VUD_MARKUP_RAW_LINE) {
        if (_VudUngetWord(raw.c_str()) != 0) {
            VudDebugPrint("_VudUngetWord failed (keyword: '%s')\n", word);
        }
    } else if (status != 0) {
        return status;
    }
    *Matched = record;
    record->ValueText = g_mapValue;
    uint32_t type = record->Kind == VUD_MARKUP_KIND_HEADER ? VUD_MARKUP_TYPE_OPEN_SECTION : record->ValueType;
    if (type == VUD_MARKUP_TYPE_OPEN_SECTION || type == VUD_MARKUP_TYPE_CLOSE_SECTION) {
        VudDebugPrint(type == VUD_MARKUP_TYPE_OPEN_SECTION ? "%d: Open Section [%s]\n" : "%d: Close Section [%s]\n",
                      *LineCounter, word);
        return 0;
    }
    char value[VUD_SCAN_LINE_SIZE] = "";
    status = ReadValue(File, kValueDelimiters, value, sizeof(value), nullptr);
    if (status != 0 || type == VUD_MARKUP_TYPE_IGNORE) {
        return status;
    }
    Trim(value);
    if (value[0] == '\0') {
        return 0;
    }
    record->ValuePresent = 1;
    _VudCopyText(g_mapValue, sizeof(g_mapValue), value);
    if (IsConvertedType(type) || type == VUD_MARKUP_TYPE_TEXT) {
        return _VudStoreMarkupValue(record, g_mapValue, true);
    }
    return 0;
}

}  // namespace

uint32_t _VudParseMarkupFile(FILE *File, VUD_MARKUP *TopTable, uint32_t Mode)
{
    if (File == nullptr || TopTable == nullptr || Mode < VUD_MARKUP_MODE_MESSAGES ||
        Mode > VUD_MARKUP_MODE_COMPONENT_XML) {
        return VUD_INVALID_PARAMETER;
    }
    bool lineKeywords = Mode <= VUD_MARKUP_MODE_NVM_MAP;
    _VudSetMarkupMode(Mode);
    _VudSetCommentMarker(lineKeywords ? ";" : nullptr);

    VUD_LIST stack;
    VudListInitialize(&stack);
    uint32_t status = _VudMarkupPush(&stack, TopTable);
    if (status == 0) {
        uint32_t lineCounter = 0;
        VUD_MARKUP *record = nullptr;
        switch (Mode) {
        case VUD_MARKUP_MODE_MESSAGES:
        case VUD_MARKUP_MODE_CONFIG:
            status = _VudParseConfigFile(File, &stack, Mode);
            if (status != VUD_END_OF_FILE) {
                VUD_LOG_CALL_ERROR("_VudAnalyzeConfigFile", status);
            }
            break;
        case VUD_MARKUP_MODE_NVM_MAP:
        case VUD_MARKUP_MODE_OEM_XML:
            for (;;) {
                status = Mode == VUD_MARKUP_MODE_NVM_MAP ? _VudAnalyzeNvmMapFile(File, &stack, &lineCounter, &record)
                                                         : _VudAnalyzeXmlFile(File, &stack, &lineCounter, &record);
                if (status != 0) {
                    if (status != VUD_END_OF_FILE) {
                        VUD_LOG_CALL_ERROR(Mode == VUD_MARKUP_MODE_NVM_MAP ? "_VudAnalyzeNvmMapFile"
                                                                           : "_VudAnalyzeXmlFile",
                                           status);
                    }
                    break;
                }
                status = _VudProcessMarkupRecord(record);
                if (status != 0) {
                    VUD_LOG_CALL_ERROR("_VudProcessMarkupRecord", status);
                    break;
                }
            }
            break;
        default:
            status = _VudAnalyzeXmlFileNew(File, &stack);
            if (status != VUD_END_OF_FILE && status != 0) {
                VUD_LOG_CALL_ERROR("_VudAnalyzeXmlFileNew", status);
            }
            break;
        }
    }
    if (status == VUD_END_OF_FILE || (status == 0 && !lineKeywords)) {
        status = 0;
        if (lineKeywords && _VudMarkupCurrentTable(&stack) != TopTable) {
            VudLogMessage(VUD_LOG_ERROR, "Section closed incorrectly.\n");
            status = VUD_MARKUP_UNCLOSED_SECTION;
        }
    }
    (void)VudListFree(&stack);
    _VudSetMarkupMode(0);
    _VudSetCommentMarker(nullptr);
    return status;
}

// Markup engine: the version store, record processing, matching a word in
// the current section, header sections and section validation.
#include <cinttypes>
#include <cstring>
#include <string>

#include "vud_log.h"
#include "vud_markup_internal.h"
#include "vud_string.h"

namespace {

struct VersionStore {
    uint32_t Version[3] = {0, 0, 0};
    uint8_t Pass = 0;
};

VersionStore g_fileVersion;
VersionStore g_messagesVersion;
uint32_t g_mode = 0;

VersionStore &ActiveStore(void)
{
    return g_mode == VUD_MARKUP_MODE_MESSAGES ? g_messagesVersion : g_fileVersion;
}

bool VersionPassOn(void) { return ActiveStore().Pass != 0; }

uint64_t VersionNumber(const uint32_t Version[3])
{
    return static_cast<uint64_t>(Version[0]) * 1000000u + static_cast<uint64_t>(Version[1]) * 1000u + Version[2];
}

bool InRange(uint64_t Value, const uint32_t From[3], const uint32_t To[3])
{
    return Value >= VersionNumber(From) && Value <= VersionNumber(To);
}

VUD_MARKUP *FindHeaderRecord(VUD_MARKUP *Table)
{
    for (VUD_MARKUP *record = Table; record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->Kind == VUD_MARKUP_KIND_HEADER) {
            return record;
        }
    }
    return nullptr;
}

}  // namespace

void _VudSetMarkupMode(uint32_t Mode) { g_mode = Mode; }

uint32_t _VudGetMarkupMode(void) { return g_mode; }

void _VudSetFileVersion(uint32_t Major, uint32_t Minor, uint32_t Build)
{
    g_fileVersion.Version[0] = Major;
    g_fileVersion.Version[1] = Minor;
    g_fileVersion.Version[2] = Build;
}

void _VudGetFileVersion(uint32_t *Major, uint32_t *Minor, uint32_t *Build)
{
    if (Major != nullptr) {
        *Major = g_fileVersion.Version[0];
    }
    if (Minor != nullptr) {
        *Minor = g_fileVersion.Version[1];
    }
    if (Build != nullptr) {
        *Build = g_fileVersion.Version[2];
    }
}

uint8_t _VudVersionPass(bool Set, uint8_t Value)
{
    if (Set) {
        g_fileVersion.Pass = Value;
    }
    return g_fileVersion.Pass;
}

void _VudSetMessagesFileVersion(uint32_t Major, uint32_t Minor, uint32_t Build)
{
    g_messagesVersion.Version[0] = Major;
    g_messagesVersion.Version[1] = Minor;
    g_messagesVersion.Version[2] = Build;
}

void _VudGetMessagesFileVersion(uint32_t *Major, uint32_t *Minor, uint32_t *Build)
{
    if (Major != nullptr) {
        *Major = g_messagesVersion.Version[0];
    }
    if (Minor != nullptr) {
        *Minor = g_messagesVersion.Version[1];
    }
    if (Build != nullptr) {
        *Build = g_messagesVersion.Version[2];
    }
}

uint8_t _VudMessagesVersionPass(bool Set, uint8_t Value)
{
    if (Set) {
        g_messagesVersion.Pass = Value;
    }
    return g_messagesVersion.Pass;
}

void _VudResetMarkupStateForTest(void)
{
    g_fileVersion = VersionStore();
    g_messagesVersion = VersionStore();
    g_mode = 0;
}

const char *_VudMarkupKeywordText(const VUD_MARKUP *Record)
{
    if (Record == nullptr || Record->Kind != VUD_MARKUP_KIND_KEYWORD || Record->Keyword == nullptr) {
        return "";
    }
    return Record->Keyword;
}

VUD_MARKUP *_VudMarkupCurrentTable(const VUD_LIST *SectionStack)
{
    return static_cast<VUD_MARKUP *>(VudListGetItemData(VudListGetTail(SectionStack)));
}

uint32_t _VudMarkupTableToSearch(const char *Word, VUD_MARKUP **Record, const VUD_LIST *SectionStack,
                                 VUD_MARKUP **Table)
{
    if (Word == nullptr || Record == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Table = _VudMarkupCurrentTable(SectionStack);
    if (*Table == nullptr) {
        return VUD_SYNTAX_ERROR;
    }
    if ((*Table)->Kind == VUD_MARKUP_KIND_END) {
        return VUD_MARKUP_NOT_FOUND;
    }
    return VUD_SUCCESS;
}

uint32_t _VudMarkupPush(VUD_LIST *SectionStack, VUD_MARKUP *Table) { return VudListAddItem(SectionStack, Table); }

uint32_t _VudMarkupPop(VUD_LIST *SectionStack)
{
    return VudListRemoveItem(SectionStack, VudListGetTail(SectionStack));
}

void _VudClearMarkupTable(VUD_MARKUP *Table)
{
    for (VUD_MARKUP *record = Table; record != nullptr && record->Kind != VUD_MARKUP_KIND_END; record++) {
        record->Found = 0;
        record->ValuePresent = 0;
    }
}

void _VudClearMarkupFlags(VUD_MARKUP *Table)
{
    _VudClearMarkupTable(Table);
    for (VUD_MARKUP *record = Table; record != nullptr && record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION && record->Destination != nullptr &&
            record->Destination != Table) {
            _VudClearMarkupFlags(static_cast<VUD_MARKUP *>(record->Destination));
        }
    }
}

uint32_t _VudProcessMarkupRecord(VUD_MARKUP *Record)
{
    if (Record == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::string line = std::string("Markup: [") + _VudMarkupKeywordText(Record) + "]";
    char value[VUD_MARKUP_VALUE_SIZE + 32] = "";
    if (Record->Destination != nullptr) {
        switch (Record->ValueType) {
        case VUD_MARKUP_TYPE_INT32:
            std::snprintf(value, sizeof(value), ",\tValue: [%d]", *static_cast<int32_t *>(Record->Destination));
            break;
        case VUD_MARKUP_TYPE_HEX32:
            std::snprintf(value, sizeof(value), ",\tValue: [%X]", *static_cast<uint32_t *>(Record->Destination));
            break;
        case VUD_MARKUP_TYPE_HEX16:
            std::snprintf(value, sizeof(value), ",\tValue: [%X]", *static_cast<uint16_t *>(Record->Destination));
            break;
        case VUD_MARKUP_TYPE_HEX8:
            std::snprintf(value, sizeof(value), ",\tValue: [%X]", *static_cast<uint8_t *>(Record->Destination));
            break;
        case VUD_MARKUP_TYPE_TEXT:
            std::snprintf(value, sizeof(value), ",\tValue: [%s]", static_cast<char *>(Record->Destination));
            break;
        default:
            break;
        }
    }
    VudDebugPrint("%s%s\n", line.c_str(), value);
    if (Record->Handler == nullptr) {
        return VUD_SUCCESS;
    }
    return Record->Handler(&Record->ValueText, 1, Record->Destination);
}

uint32_t _VudProcessMarkupWord(VUD_MARKUP *Record, const char *Word, char *ValueBuffer)
{
    if (Record == nullptr || Word == nullptr || ValueBuffer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Record->Destination == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", _VudMarkupKeywordText(Record));
        return VUD_SYNTAX_ERROR;
    }
    size_t start = std::strspn(Word, " \t");
    size_t length = std::strlen(Word + start);
    while (length > 0 && (Word[start + length - 1] == ' ' || Word[start + length - 1] == '\t')) {
        length--;
    }
    if (length > 1023) {
        length = 1023;
    }
    std::memcpy(ValueBuffer, Word + start, length);
    ValueBuffer[length] = '\0';
    return VUD_SUCCESS;
}

uint32_t _VudStoreMarkupValue(VUD_MARKUP *Record, const char *Text, bool CaseFreeBool)
{
    const char *keyword = _VudMarkupKeywordText(Record);
    if (Record->Destination == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", keyword);
        return VUD_SYNTAX_ERROR;
    }
    if (Record->ValueType == VUD_MARKUP_TYPE_BOOL) {
        bool isTrue = CaseFreeBool ? strcasecmp(Text, "true") == 0 : std::strcmp(Text, "TRUE") == 0;
        bool isFalse = CaseFreeBool ? strcasecmp(Text, "false") == 0 : std::strcmp(Text, "FALSE") == 0;
        if (!isTrue && !isFalse) {
            VudLogMessage(VUD_LOG_ERROR, "Incorrect value record for keyword '%s'.\n", keyword);
            return VUD_SYNTAX_ERROR;
        }
        *static_cast<uint8_t *>(Record->Destination) = isTrue ? 1 : 0;
        return VUD_SUCCESS;
    }
    if (Record->ValueType == VUD_MARKUP_TYPE_TEXT) {
        if (Record->Size == 0) {
            return VUD_SUCCESS;
        }
        _VudCopyText(static_cast<char *>(Record->Destination), Record->Size, Text);
        return VUD_SUCCESS;
    }
    struct Conversion {
        uint32_t Type;
        uint32_t Base;
        int64_t Minimum;
        int64_t Maximum;
    };
    static const Conversion kConversions[] = {
        {VUD_MARKUP_TYPE_INT32, 10, INT32_MIN, INT32_MAX},
        {VUD_MARKUP_TYPE_HEX32, 16, 0, UINT32_MAX},
        {VUD_MARKUP_TYPE_HEX16, 16, 0, UINT16_MAX},
        {VUD_MARKUP_TYPE_HEX8, 16, 0, UINT8_MAX},
    };
    for (const Conversion &conversion : kConversions) {
        if (conversion.Type != Record->ValueType) {
            continue;
        }
        int64_t value = 0;
        uint32_t status = _VudParseNumberInRange(Text, conversion.Base, conversion.Minimum, conversion.Maximum, &value);
        if (status != 0) {
            VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is incorrect.\n", keyword);
            return status;
        }
        switch (Record->ValueType) {
        case VUD_MARKUP_TYPE_INT32:
            *static_cast<int32_t *>(Record->Destination) = static_cast<int32_t>(value);
            break;
        case VUD_MARKUP_TYPE_HEX32:
            *static_cast<uint32_t *>(Record->Destination) = static_cast<uint32_t>(value);
            break;
        case VUD_MARKUP_TYPE_HEX16:
            *static_cast<uint16_t *>(Record->Destination) = static_cast<uint16_t>(value);
            break;
        default:
            *static_cast<uint8_t *>(Record->Destination) = static_cast<uint8_t>(value);
            break;
        }
        return VUD_SUCCESS;
    }
    return VUD_SUCCESS;
}

uint32_t _VudMatchMarkupInSection(const char *Word, VUD_LIST *SectionStack, VUD_MARKUP **Record)
{
    VUD_MARKUP *table = nullptr;
    const uint32_t begun = _VudMarkupTableToSearch(Word, Record, SectionStack, &table);
    if (begun != VUD_SUCCESS) {
        return begun;
    }
    VUD_MARKUP *rawLine = nullptr;
    for (VUD_MARKUP *record = table; record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->Kind == VUD_MARKUP_KIND_RAW_LINE) {
            rawLine = record;
        }
        if (record->Kind != VUD_MARKUP_KIND_KEYWORD || record->Keyword == nullptr ||
            std::strcmp(record->Keyword, Word) != 0) {
            continue;
        }
        if (record->Found != 0 && record->ValueType != VUD_MARKUP_TYPE_OPEN_SECTION) {
            VudLogMessage(VUD_LOG_WARNING,
                          "Found duplicated keyword in configuration file: '%s' - using last found value.\n", Word);
        }
        if (!VersionPassOn()) {
            record->Found = 1;
        }
        *Record = record;
        if (record->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION) {
            auto *section = static_cast<VUD_MARKUP *>(record->Destination);
            if (section == nullptr) {
                VudLogMessage(VUD_LOG_ERROR, "Value record for keyword '%s' is NULL.\n", Word);
                return VUD_SYNTAX_ERROR;
            }
            _VudClearMarkupTable(section);
            uint32_t status = _VudMarkupPush(SectionStack, section);
            if (status != 0) {
                return status;
            }
            VUD_MARKUP *header = FindHeaderRecord(section);
            if (header == nullptr) {
                return VUD_SUCCESS;
            }
            auto *attributes = static_cast<VUD_MARKUP *>(header->Destination);
            if (attributes == nullptr) {
                return VUD_SYNTAX_ERROR;
            }
            *Record = header;
            _VudClearMarkupTable(attributes);
            status = _VudMarkupPush(SectionStack, attributes);
            if (status != 0) {
                return status;
            }
            return record->Handler == nullptr ? VUD_SUCCESS : record->Handler(nullptr, 0, nullptr);
        }
        if (record->ValueType == VUD_MARKUP_TYPE_CLOSE_SECTION) {
            uint32_t validation = _VudHandleCloseSection(table);
            uint32_t status = _VudMarkupPop(SectionStack);
            return status != 0 ? status : validation;
        }
        return VUD_SUCCESS;
    }
    if (rawLine != nullptr) {
        *Record = rawLine;
        return VUD_MARKUP_RAW_LINE;
    }
    return VUD_MARKUP_NOT_FOUND;
}

uint32_t _VudCloseHeaderSection(VUD_LIST *SectionStack, const char *Text)
{
    VUD_MARKUP *table = _VudMarkupCurrentTable(SectionStack);
    if (table == nullptr || Text == nullptr) {
        return VUD_SYNTAX_ERROR;
    }
    for (VUD_MARKUP *record = table; record->Kind != VUD_MARKUP_KIND_END; record++) {
        if (record->ValueType != VUD_MARKUP_TYPE_CLOSE_SECTION) {
            continue;
        }
        if (std::strcmp(_VudMarkupKeywordText(record), Text) != 0) {
            return VUD_MARKUP_NOT_FOUND;
        }
        VUD_MARKUP *closed = nullptr;
        return _VudMatchMarkupInSection(Text, SectionStack, &closed);
    }
    return VUD_MARKUP_NOT_FOUND;
}

uint32_t _VudCheckMarkupVersion(const VUD_MARKUP *Record)
{
    if (Record == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint32_t *version = ActiveStore().Version;
    uint64_t number = VersionNumber(version);
    bool valid = InRange(number, Record->ValidFrom, Record->ValidTo);
    if (Record->Found != 0) {
        if (!valid) {
            VudLogMessage(VUD_LOG_ERROR,
                          "Keyword '%s' is invalid for this file version (%d.%d.%d). The keyword is supported from "
                          "%d.%d.%d.\n",
                          _VudMarkupKeywordText(Record), version[0], version[1], version[2], Record->ValidFrom[0],
                          Record->ValidFrom[1], Record->ValidFrom[2]);
            return VUD_MARKUP_INVALID_VERSION;
        }
        return VUD_SUCCESS;
    }
    if (valid && InRange(number, Record->RequiredFrom, Record->RequiredTo)) {
        VudLogMessage(VUD_LOG_ERROR, "Keyword '%s' is required.\n", _VudMarkupKeywordText(Record));
        return VUD_MARKUP_REQUIRED_MISSING;
    }
    return VUD_SUCCESS;
}

void _VudCheckMarkupRequires(VUD_MARKUP *Table, uint32_t Index)
{
    if (Table == nullptr) {
        return;
    }
    VUD_MARKUP *record = &Table[Index];
    if (record->Found == 0 || record->Requires == nullptr || record->Requires[0] == '\0') {
        return;
    }
    char text[64];
    _VudCopyText(text, sizeof(text), record->Requires);
    const char *names[3] = {};
    uint32_t count = 0;
    for (char *name = std::strtok(text, ";"); name != nullptr && count < 3; name = std::strtok(nullptr, ";")) {
        names[count++] = name;
    }
    for (VUD_MARKUP *other = Table; other->Kind != VUD_MARKUP_KIND_END; other++) {
        if (other->Found == 0 || other->Kind != VUD_MARKUP_KIND_KEYWORD) {
            continue;
        }
        for (uint32_t i = 0; i < count; i++) {
            if (std::strcmp(_VudMarkupKeywordText(other), names[i]) == 0) {
                return;
            }
        }
    }
    std::string joined;
    for (uint32_t i = 0; i < count; i++) {
        joined += (i == 0 ? "" : " or ");
        joined += names[i];
    }
    VudLogMessage(VUD_LOG_WARNING, "Keyword %s requires keyword %s\n", _VudMarkupKeywordText(record),
                  joined.c_str());
}

uint32_t _VudHandleCloseSection(VUD_MARKUP *Table)
{
    if (Table == nullptr || Table->Kind == VUD_MARKUP_KIND_END) {
        return VUD_SUCCESS;
    }
    bool pass = VersionPassOn();
    uint32_t result = VUD_SUCCESS;
    bool subVendor = false, subDevice = false, replaces = false, hasDeviceName = false;
    for (uint32_t i = 0; Table[i].Kind != VUD_MARKUP_KIND_END; i++) {
        VUD_MARKUP *record = &Table[i];
        if (record->ValueType == VUD_MARKUP_TYPE_CLOSE_SECTION || pass) {
            continue;
        }
        uint32_t status = _VudCheckMarkupVersion(record);
        if (status != 0) {
            return status;
        }
        if (record->ValueType == VUD_MARKUP_TYPE_OPEN_SECTION) {
            continue;
        }
        const char *keyword = _VudMarkupKeywordText(record);
        if (record->Found != 0 && record->ValueRequired != 0 && record->ValuePresent == 0) {
            VudLogMessage(VUD_LOG_ERROR, "Value for keyword '%s' is required.\n", keyword);
            result = VUD_MARKUP_REQUIRED_MISSING;
        }
        _VudCheckMarkupRequires(Table, i);
        if (g_mode != VUD_MARKUP_MODE_MESSAGES) {
            bool found = record->Found != 0;
            subVendor = subVendor || (found && std::strcmp(keyword, "SUBVENDOR") == 0);
            subDevice = subDevice || (found && std::strcmp(keyword, "SUBDEVICE") == 0);
            replaces = replaces || (found && std::strcmp(keyword, "REPLACES") == 0);
            hasDeviceName = hasDeviceName || std::strcmp(keyword, "DEVICENAME") == 0;
        }
    }
    if (pass || result != VUD_SUCCESS || !hasDeviceName) {
        return result;
    }
    if (subVendor != subDevice) {
        VudLogMessage(VUD_LOG_ERROR, "SUBVENDOR and SUBDEVICE are required both to be present or both to be "
                                     "removed from config file.\n");
        return VUD_SYNTAX_ERROR;
    }
    if (!subVendor && !replaces) {
        VudLogMessage(VUD_LOG_ERROR, "Config file should contain REPLACES keyword or combination of SUBVENDOR and "
                                     "SUBDEVICE keywords.\n");
        return VUD_SYNTAX_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudMarkupAddressRemoveItems(VUD_LIST *SectionStack, VUD_LIST_NODE *Node)
{
    if (SectionStack == nullptr || Node == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    while (VudListGetTail(SectionStack) != nullptr && VudListGetTail(SectionStack) != Node) {
        uint32_t status = _VudMarkupPop(SectionStack);
        if (status != 0) {
            VUD_LOG_CALL_ERROR("VudListRemoveItem", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

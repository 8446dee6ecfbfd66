// Table-driven command-line parser: tokenizer, table validation, option
// matching with conflicts and duplicates, and one value handler per type.
#include "qelcmdline_i.h"

#include <cstring>

#include "kepos_string.h"
#include "qelhelper_i.h"

namespace {

constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr uint32_t kMaxTokenLength = QEL_COMMAND_TOKEN_SIZE - 1;
// Characters of a too-long piece that the error token keeps.
constexpr size_t kErrorTokenLength = 255;
// Digits read of a number before conversion.
constexpr size_t kNumberDigits = 17;

// The parser's token store: texts handed out by a parse point in here.
char g_Tokens[QEL_COMMAND_TOKEN_SLOTS][QEL_COMMAND_TOKEN_SIZE];

struct ErrorPosition {
    uint32_t OptionIndex = kNoPosition;
    uint32_t ConflictIndex = kNoPosition;
    char *Token = nullptr;
    uint32_t Position = kNoPosition;  // token slot where the failure was found
};
ErrorPosition g_Error;

bool IsSlotEmpty(uint32_t Position) { return Position >= QEL_COMMAND_TOKEN_SLOTS || g_Tokens[Position][0] == '\0'; }

KEP_STATUS FailAt(KEP_STATUS Status, uint32_t Position)
{
    g_Error.Position = Position;
    return Status;
}

}  // namespace

static KEP_STATUS _QelTokenizeCommandLine(int32_t ArgumentCount, char **Arguments)
{
    for (uint32_t slot = 0; slot < QEL_COMMAND_TOKEN_SLOTS; slot++) {
        g_Tokens[slot][0] = '\0';
    }
    uint32_t index = 0;
    bool separatorSeen = false;
    for (int32_t element = 0; element < ArgumentCount; element++) {
        const char *text = Arguments[element];
        if (text == nullptr) {
            continue;
        }
        size_t position = 0;
        while (text[position] != '\0') {
            size_t start = position;
            bool quoted = false;
            while (text[position] != '\0' && (quoted || (text[position] != ',' && text[position] != '='))) {
                if (text[position] == '"') {
                    quoted = !quoted;
                }
                position++;
            }
            size_t length = position - start;
            if (length > kMaxTokenLength) {
                // The slot keeps the piece's beginning, so that the error
                // token names the piece and not the token before it.
                KepStringCopySafe(g_Tokens[index], QEL_COMMAND_TOKEN_SIZE, text + start, kErrorTokenLength);
                g_Tokens[index][kErrorTokenLength] = '\0';
                return FailAt(QEL_STATUS_PARSE_INVALID_OPTION, index);
            }
            if (length == 0) {
                // A "=" must directly follow an option token.
                if (text[position] == '=' &&
                    (separatorSeen || (index != 0 && !QelIsCommandOptionToken(g_Tokens[index - 1], nullptr)))) {
                    return FailAt(QEL_STATUS_PARSE_INVALID_OPTION, index);
                }
                separatorSeen = true;
                position++;
                continue;
            }
            KepStringCopySafe(g_Tokens[index], QEL_COMMAND_TOKEN_SIZE, text + start, length);
            g_Tokens[index][length] = '\0';
            if (QelIsCommandOptionToken(g_Tokens[index], nullptr)) {
                separatorSeen = false;
            }
            index++;
            if (index == QEL_COMMAND_TOKEN_SLOTS) {
                return FailAt(QEL_STATUS_PARSE_INVALID_OPTION, QEL_COMMAND_TOKEN_SLOTS);
            }
        }
    }
    return KEP_SUCCESS;
}

static bool HasForbiddenNameCharacter(const char *Name) { return std::strpbrk(Name, "=-,/") != nullptr; }

static KEP_STATUS _QelCheckSubOptionTable(const QEL_COMMAND_OPTION *Option)
{
    const QEL_COMMAND_OPTION *sub = Option->SubTable;
    if (sub == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (; sub->Type != QEL_OPTION_END; sub++) {
        if (sub->State != 0 || static_cast<uint64_t>(sub->Minimum) > sub->Value) {
            return QEL_STATUS_PARSE_LIST_MALFORMED;
        }
        if (Option->Type == QEL_OPTION_VALUE_LIST) {
            if (sub->Type != QEL_OPTION_LIST_DECIMAL && sub->Type != QEL_OPTION_LIST_HEX &&
                sub->Type != QEL_OPTION_LIST_STRING) {
                return QEL_STATUS_PARSE_LIST_MALFORMED;
            }
        } else if (sub->Type != QEL_OPTION_FLAG || !QelIsValueString(sub->Name, nullptr)) {
            return QEL_STATUS_PARSE_LIST_MALFORMED;
        }
    }
    return KEP_SUCCESS;
}

static KEP_STATUS _QelCheckCommandOptionTable(const QEL_COMMAND_OPTION *Table)
{
    bool malformed = false;
    uint32_t index = 0;
    for (; Table[index].Type != QEL_OPTION_END; index++) {
        const QEL_COMMAND_OPTION &option = Table[index];
        if (option.Name == nullptr || option.Name[0] == '\0' || HasForbiddenNameCharacter(option.Name) ||
            option.State != 0 || static_cast<uint64_t>(option.Minimum) > option.Value) {
            g_Error.OptionIndex = index;
            return QEL_STATUS_PARSE_LIST_MALFORMED;
        }
        switch (option.Type) {
        case QEL_OPTION_FLAG:
        case QEL_OPTION_NUMBER:
        case QEL_OPTION_HEX:
        case QEL_OPTION_STRING:
        case QEL_OPTION_OPTIONAL_STRING:
        case QEL_OPTION_STRICT_NUMBER:
            break;
        case QEL_OPTION_VALUE_LIST:
        case QEL_OPTION_SUB_OPTIONS:
            if (!malformed) {
                KEP_STATUS status = _QelCheckSubOptionTable(&option);
                if (status != KEP_SUCCESS) {
                    g_Error.OptionIndex = index;
                    return status;
                }
            }
            break;
        default:
            // Keep walking: a later record with a bad name or state is
            // reported by its own index.
            malformed = true;
            break;
        }
    }
    if (malformed) {
        g_Error.OptionIndex = index;
        return QEL_STATUS_PARSE_LIST_MALFORMED;
    }
    return KEP_SUCCESS;
}

// The values at Position end: an empty slot, or an option token (any, or
// one of Table's when a table is given).
static bool _QelIsEndOfOptionValues(uint32_t Position, const QEL_COMMAND_OPTION *Table)
{
    if (Position >= QEL_COMMAND_TOKEN_SLOTS) {
        return false;
    }
    return IsSlotEmpty(Position) || QelIsCommandOptionToken(g_Tokens[Position], Table);
}

static KEP_STATUS _QelCheckOptionBounds(uint64_t Value, uint64_t Minimum, uint64_t Maximum)
{
    if ((Minimum != 0 && Value < Minimum) || (Maximum != 0 && Value > Maximum)) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    return KEP_SUCCESS;
}

// First 17 characters as a decimal number, kept as a signed 32-bit value
// widened with its sign.
static uint64_t DecimalTokenValue(const char *Token)
{
    uint64_t value = 0;
    for (size_t i = 0; i < kNumberDigits && Token[i] != '\0'; i++) {
        value = value * 10u + static_cast<uint64_t>(Token[i] - '0');
    }
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value))));
}

static uint64_t HexTokenValue(const char *Token) { return QelHexStringToValueN(Token, 16); }

// Bounds check, store, and the test that nothing follows the value.
static KEP_STATUS StoreNumber(QEL_COMMAND_OPTION *Option, uint64_t Value, uint32_t *Position)
{
    if (_QelCheckOptionBounds(Value, Option->Minimum, Option->Value) != KEP_SUCCESS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    Option->Value = Value;
    (*Position)++;
    return _QelIsEndOfOptionValues(*Position, nullptr) ? KEP_SUCCESS : QEL_STATUS_PARSE_INVALID_OPTION;
}

static KEP_STATUS _QelParseFlagOption(uint32_t *Position)
{
    return _QelIsEndOfOptionValues(*Position, nullptr) ? KEP_SUCCESS : QEL_STATUS_PARSE_INVALID_OPTION;
}

static KEP_STATUS ParseNumber(QEL_COMMAND_OPTION *Option, uint32_t *Position, bool (*IsHex)(const char *))
{
    if (IsSlotEmpty(*Position)) {
        return QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS;
    }
    const char *token = g_Tokens[*Position];
    uint64_t value;
    if (QelIsDecimalString(token)) {
        value = DecimalTokenValue(token);
    } else if (IsHex(token)) {
        value = HexTokenValue(token);
    } else {
        return _QelIsEndOfOptionValues(*Position, nullptr) ? QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS
                                                           : QEL_STATUS_PARSE_INVALID_OPTION;
    }
    return StoreNumber(Option, value, Position);
}

static KEP_STATUS _QelParseNumberOption(QEL_COMMAND_OPTION *Option, uint32_t *Position)
{
    return ParseNumber(Option, Position, QelIsHexString);
}

static KEP_STATUS _QelParseStrictNumberOption(QEL_COMMAND_OPTION *Option, uint32_t *Position)
{
    return ParseNumber(Option, Position, QelIsPrefixedHexString);
}

static KEP_STATUS _QelParseHexOption(QEL_COMMAND_OPTION *Option, uint32_t *Position)
{
    if (_QelIsEndOfOptionValues(*Position, nullptr)) {
        return QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS;
    }
    const char *token = g_Tokens[*Position];
    if (!QelIsHexString(token)) {
        return QEL_STATUS_PARSE_INVALID_OPTION;
    }
    return StoreNumber(Option, HexTokenValue(token), Position);
}

static KEP_STATUS _QelParseStringOption(QEL_COMMAND_OPTION *Option, uint32_t *Position,
                                        const QEL_COMMAND_OPTION *Table)
{
    Option->Value = 0;
    if (_QelIsEndOfOptionValues(*Position, Table)) {
        return Option->Type == QEL_OPTION_STRING ? QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS : KEP_SUCCESS;
    }
    char *token = g_Tokens[*Position];
    if (!QelIsValueString(token, Table)) {
        return QEL_STATUS_PARSE_INVALID_OPTION;
    }
    Option->Value = reinterpret_cast<uintptr_t>(token);
    (*Position)++;
    return _QelIsEndOfOptionValues(*Position, Table) ? KEP_SUCCESS : QEL_STATUS_PARSE_INVALID_OPTION;
}

static KEP_STATUS CheckListCount(QEL_COMMAND_OPTION *Option, uint64_t Count, uint64_t Maximum)
{
    Option->Value = Count;
    if (Count < Option->Minimum) {
        return QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS;
    }
    return Count > Maximum ? QEL_STATUS_OUT_OF_RANGE : KEP_SUCCESS;
}

// One value of a value list, in the form its sub-record describes.
static KEP_STATUS ParseListValue(QEL_COMMAND_OPTION *Sub, char *Token)
{
    uint64_t value;
    switch (Sub->Type) {
    case QEL_OPTION_LIST_DECIMAL:
        if (!QelIsDecimalString(Token)) {
            return QEL_STATUS_PARSE_INVALID_OPTION;
        }
        value = DecimalTokenValue(Token);
        break;
    case QEL_OPTION_LIST_HEX:
        if (!QelIsHexString(Token)) {
            return QEL_STATUS_PARSE_INVALID_OPTION;
        }
        value = HexTokenValue(Token);
        break;
    case QEL_OPTION_LIST_STRING:
        Sub->Value = reinterpret_cast<uintptr_t>(Token);
        Sub->State = QEL_OPTION_STATE_GIVEN;
        return KEP_SUCCESS;
    default:
        return QEL_STATUS_PARSE_INVALID_OPTION;
    }
    if (_QelCheckOptionBounds(value, Sub->Minimum, Sub->Value) != KEP_SUCCESS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    Sub->Value = value;
    Sub->State = QEL_OPTION_STATE_GIVEN;
    return KEP_SUCCESS;
}

static KEP_STATUS _QelParseValueList(QEL_COMMAND_OPTION *Option, uint32_t *Position)
{
    uint64_t maximum = Option->Value;
    if (IsSlotEmpty(*Position)) {
        return CheckListCount(Option, 0, maximum);
    }
    uint64_t count = 0;
    while (!_QelIsEndOfOptionValues(*Position, nullptr)) {
        // The end record stops a list that has more values than records.
        KEP_STATUS status = ParseListValue(&Option->SubTable[count], g_Tokens[*Position]);
        if (status != KEP_SUCCESS) {
            return status;
        }
        (*Position)++;
        count++;
        if (IsSlotEmpty(*Position)) {
            break;
        }
    }
    return CheckListCount(Option, count, maximum);
}

static KEP_STATUS _QelParseSubOptionList(QEL_COMMAND_OPTION *Option, uint32_t *Position)
{
    uint64_t maximum = Option->Value;
    uint64_t count = 0;
    while (!_QelIsEndOfOptionValues(*Position, nullptr)) {
        const char *token = g_Tokens[*Position];
        uint32_t index = 0;
        if (QelIsCommandOptionPresent(token, Option->SubTable, &index)) {
            return QEL_STATUS_PARSE_DUPLICATE;
        }
        if (Option->SubTable[index].Type == QEL_OPTION_END) {
            return QEL_STATUS_PARSE_INVALID_OPTION;
        }
        Option->SubTable[index].State = QEL_OPTION_STATE_GIVEN;
        (*Position)++;
        count++;
    }
    return CheckListCount(Option, count, maximum);
}

static KEP_STATUS _QelParseOptionValue(QEL_COMMAND_OPTION *Option, uint32_t *Position,
                                       const QEL_COMMAND_OPTION *Table)
{
    switch (Option->Type) {
    case QEL_OPTION_FLAG:
        return _QelParseFlagOption(Position);
    case QEL_OPTION_NUMBER:
        return _QelParseNumberOption(Option, Position);
    case QEL_OPTION_HEX:
        return _QelParseHexOption(Option, Position);
    case QEL_OPTION_STRING:
    case QEL_OPTION_OPTIONAL_STRING:
        return _QelParseStringOption(Option, Position, Table);
    case QEL_OPTION_VALUE_LIST:
        return _QelParseValueList(Option, Position);
    case QEL_OPTION_SUB_OPTIONS:
        return _QelParseSubOptionList(Option, Position);
    case QEL_OPTION_STRICT_NUMBER:
        return _QelParseStrictNumberOption(Option, Position);
    default:
        return QEL_STATUS_PARSE_INVALID_OPTION;
    }
}

// Index of the first record, other than Index, given earlier and sharing
// a conflict bit with it; kNoPosition when none.
static uint32_t _QelCheckOptionConflicts(const QEL_COMMAND_OPTION *Table, uint32_t Index)
{
    for (uint32_t other = 0; Table[other].Type != QEL_OPTION_END; other++) {
        if (other != Index && Table[other].State == QEL_OPTION_STATE_GIVEN &&
            (Table[other].ConflictMask & Table[Index].ConflictMask) != 0) {
            return other;
        }
    }
    return kNoPosition;
}

static KEP_STATUS FailOption(QEL_COMMAND_OPTION *Table, uint32_t Index, uint32_t Conflict, KEP_STATUS Status,
                             uint32_t Position)
{
    Table[Index].State = static_cast<int32_t>(Status);
    g_Error.OptionIndex = Index;
    g_Error.ConflictIndex = Conflict;
    return FailAt(Status, Position);
}

static KEP_STATUS _QelMatchCommandOptions(QEL_COMMAND_OPTION *Table)
{
    uint32_t position = 1;
    while (!IsSlotEmpty(position)) {
        const char *token = g_Tokens[position];
        if (!QelIsCommandOptionToken(token, nullptr)) {
            return FailAt(QEL_STATUS_PARSE_INVALID_OPTION, position);
        }
        uint32_t index = QelFindCommandOption(token, Table);
        QEL_COMMAND_OPTION *option = &Table[index];
        if (option->Type == QEL_OPTION_END) {
            return FailAt(QEL_STATUS_PARSE_INVALID_OPTION, position);
        }
        if (option->State == QEL_OPTION_STATE_GIVEN) {
            return FailOption(Table, index, index, QEL_STATUS_PARSE_DUPLICATE, position);
        }
        uint32_t conflict = _QelCheckOptionConflicts(Table, index);
        if (conflict != kNoPosition) {
            return FailOption(Table, index, conflict, QEL_STATUS_PARSE_CONFLICT, position);
        }
        position++;
        KEP_STATUS status = _QelParseOptionValue(option, &position, Table);
        if (status != KEP_SUCCESS) {
            return FailOption(Table, index, index, status, position);
        }
        option->State = QEL_OPTION_STATE_GIVEN;
    }
    return KEP_SUCCESS;
}

KEP_STATUS QelParseCommandLine(int32_t ArgumentCount, char **Arguments, QEL_COMMAND_OPTION *Table)
{
    g_Error = ErrorPosition{};
    if (ArgumentCount > 0 && Arguments == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _QelTokenizeCommandLine(ArgumentCount, Arguments);
    if (status == KEP_SUCCESS) {
        if (Table == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        status = _QelCheckCommandOptionTable(Table);
    }
    if (status == KEP_SUCCESS) {
        status = _QelMatchCommandOptions(Table);
    }
    if (status != KEP_SUCCESS) {
        // A failure found past the last token reports the last token.
        uint32_t position = g_Error.Position;
        if (position != 0 && position != kNoPosition && IsSlotEmpty(position)) {
            position--;
        }
        if (position < QEL_COMMAND_TOKEN_SLOTS) {
            g_Error.Token = g_Tokens[position];
        }
    }
    return status;
}

KEP_STATUS QelGetCommandLineError(uint32_t *OptionIndex, uint32_t *ConflictIndex, char **ErrorToken)
{
    if (OptionIndex != nullptr && ConflictIndex != nullptr && ErrorToken != nullptr) {
        *OptionIndex = g_Error.OptionIndex;
        *ConflictIndex = g_Error.ConflictIndex;
        *ErrorToken = g_Error.Token;
    }
    return KEP_SUCCESS;
}

uint32_t QelFindCommandOption(const char *Name, const QEL_COMMAND_OPTION *Table)
{
    if (Name == nullptr || Table == nullptr || Table[0].Type == QEL_OPTION_END) {
        return 0;
    }
    if (std::strlen(Name) > 1 && (Name[0] == '-' || Name[0] == '/')) {
        Name++;
    }
    uint32_t index = 0;
    for (; Table[index].Type != QEL_OPTION_END; index++) {
        if (Table[index].Name != nullptr && QelCompareNoCase(Name, Table[index].Name) == 0) {
            return index;
        }
    }
    return index;
}

bool QelIsCommandOptionPresent(const char *Name, const QEL_COMMAND_OPTION *Table, uint32_t *Index)
{
    if (Table == nullptr || Index == nullptr) {
        return false;
    }
    *Index = QelFindCommandOption(Name, Table);
    const QEL_COMMAND_OPTION &option = Table[*Index];
    return option.Type != QEL_OPTION_END && option.State == QEL_OPTION_STATE_GIVEN;
}

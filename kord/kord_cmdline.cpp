// The port tool's command line: one option table for the console layer's
// parser, then the tool's own checks (allowed arguments, requirements, the
// features of -set, the -location syntax) and the accessors of the values.
#include "kord_cmdline.h"

#include <cstdio>
#include <cstring>

#include "kepos_debug.h"
#include "kepos_string.h"
#include "kord_cmdline_numbers.h"
#include "kord_cmdline_table.h"
#include "kord_device.h"
#include "qelstatus.h"

// Conflict bits: -devices, -nic and -location exclude each other, and so do
// -get and -set.
namespace {
constexpr uint64_t KORD_CONFLICT_SELECTION = 1u;
constexpr uint64_t KORD_CONFLICT_ACTION = 2u;
}  // namespace

QEL_COMMAND_OPTION gKordOptionTable[KORD_OPTION_COUNT + 1] = {
    {"h", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"?", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"help", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"devices", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, KORD_CONFLICT_SELECTION, nullptr, nullptr},
    {"get", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, KORD_CONFLICT_ACTION, nullptr, nullptr},
    {"set", QEL_OPTION_STRING, 0, 0, 0, KORD_CONFLICT_ACTION, nullptr, nullptr},
    {"nic", QEL_OPTION_NUMBER, 0, 0, 0, KORD_CONFLICT_SELECTION, nullptr, nullptr},
    {"cage", QEL_OPTION_STRICT_NUMBER, 0, 0, 0, 0, nullptr, nullptr},
    {"debug_mox_driver", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"location", QEL_OPTION_STRING, 0, 0, 0, KORD_CONFLICT_SELECTION, nullptr, nullptr},
    {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
};

namespace {

constexpr uint32_t KORD_MAX_LISTED = 4u;

// An option and the options of which it needs one (or that it allows).
typedef struct {
    const char *Name;
    const char *Listed[KORD_MAX_LISTED + 1];
} KORD_OPTION_RULE;

constexpr KORD_OPTION_RULE kAllowedArguments[] = {
    {"devices", {"", "branding", "tx_balancing", "siov"}},
    {"get", {"", "tx_balancing", "siov", "max_pwr"}},
};

constexpr KORD_OPTION_RULE kRequirements[] = {
    {"get", {"nic", "location"}},
    {"set", {"nic", "location"}},
    {"nic", {"get", "set"}},
    {"location", {"get", "set"}},
    {"cage", {"nic", "set"}},
    {"debug_mox_driver", {"devices", "get", "set"}},
};

constexpr KORD_OPTION_RULE kSetFeatures[] = {
    {"tx_balancing", {}},
    {"siov", {}},
    {"max_pwr", {"cage"}},
};

// The number options; whether the value given to each is too wide for 32
// bits, as the last parse found.
constexpr const char *kNumberOptions[] = {"nic", "cage"};
bool g_numberTooWide[KORD_OPTION_COUNT] = {};

// The features whose -set argument carries a second word.
constexpr const char *kEnableFeatures[] = {"siov", "tx_balancing"};
constexpr char kPowerFeature[] = "max_pwr";

const QEL_COMMAND_OPTION *FindOption(const char *Name)
{
    uint32_t index = QelFindCommandOption(Name, gKordOptionTable);
    if (Name == nullptr || index >= KORD_OPTION_COUNT) {
        return nullptr;
    }
    return &gKordOptionTable[index];
}

const char *NameOfIndex(uint32_t Index)
{
    return Index < KORD_OPTION_COUNT ? gKordOptionTable[Index].Name : nullptr;
}

}  // namespace

void _KordPrintParserError(KEP_STATUS Status, uint32_t OptionIndex, const char *Token)
{
    const char *token = Token;
    const char *option = NameOfIndex(OptionIndex);
    switch (Status) {
    case QEL_STATUS_PARSE_INVALID_OPTION:
        if (token != nullptr) {
            std::printf("Error: Bad command line parameter \"%s\".\n", token);
        } else {
            std::puts("Error: A parameter starting with / or - was not recognized.");
        }
        break;
    case QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS:
        if (option != nullptr) {
            std::printf("Error: Additional parameters were expected for \"%s\".\n", option);
        } else {
            std::puts("Error: Additional parameters were expected.");
        }
        break;
    case QEL_STATUS_PARSE_LIST_MALFORMED:
        std::puts("Error: QEL_COMMAND_OPTION_TABLE was set up incorrectly.");
        break;
    case QEL_STATUS_PARSE_CONFLICT:
        std::puts("Error: Two conflicting parameters were detected.");
        if (option != nullptr) {
            std::printf("Error in parameter \"%s\".\n", option);
        }
        break;
    case QEL_STATUS_PARSE_DUPLICATE:
        if (option != nullptr) {
            std::printf("Error: Parameter \"%s\" was found on the command line more than once.\n", option);
        } else {
            std::puts("Error: Duplicate parameters present.");
        }
        break;
    default:
        std::puts("Error: General error in command line.");
        break;
    }
}

namespace {

// "Error: Parameter 'x' requires 'a' or 'b' parameter."
void PrintRequirement(const KORD_OPTION_RULE &Rule)
{
    std::printf("Error: Parameter '%s' requires", Rule.Name);
    for (uint32_t i = 0; Rule.Listed[i] != nullptr; i++) {
        std::printf("%s '%s'", i == 0 ? "" : " or", Rule.Listed[i]);
    }
    std::printf(" parameter.\n");
}

bool IsAnyPresent(const KORD_OPTION_RULE &Rule)
{
    for (uint32_t i = 0; Rule.Listed[i] != nullptr; i++) {
        if (KordIsCommandOptionPresent(Rule.Listed[i])) {
            return true;
        }
    }
    return false;
}

KORD_STATUS CheckAllowedArguments(void)
{
    for (const KORD_OPTION_RULE &rule : kAllowedArguments) {
        if (!KordIsCommandOptionPresent(rule.Name)) {
            continue;
        }
        char argument[KORD_ARGUMENT_SIZE] = {};
        KORD_STATUS status = KordGetStringCmdLineArgument(rule.Name, argument);
        if (status != KORD_SUCCESS) {
            return status;
        }
        bool allowed = false;
        for (uint32_t i = 0; rule.Listed[i] != nullptr; i++) {
            allowed = allowed || std::strcmp(argument, rule.Listed[i]) == 0;
        }
        if (!allowed) {
            std::printf("Error: Invalid argument for parameter '%s'.\n", rule.Name);
            return KORD_BAD_COMMAND_LINE;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS CheckRequirements(void)
{
    for (const KORD_OPTION_RULE &rule : kRequirements) {
        if (KordIsCommandOptionPresent(rule.Name) && !IsAnyPresent(rule)) {
            PrintRequirement(rule);
            return KORD_BAD_COMMAND_LINE;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS CheckSetFeatures(void)
{
    for (const KORD_OPTION_RULE &feature : kSetFeatures) {
        bool named = false;
        if (KordIsSetFeature(feature.Name, &named) != KORD_SUCCESS) {
            return KORD_BAD_COMMAND_LINE;
        }
        if (named && feature.Listed[0] != nullptr && !IsAnyPresent(feature)) {
            PrintRequirement(feature);
            return KORD_BAD_COMMAND_LINE;
        }
    }
    return KORD_SUCCESS;
}

bool IsEnableFeature(const char *Word)
{
    for (const char *feature : kEnableFeatures) {
        if (std::strstr(Word, feature) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool KordIsCommandOptionPresent(const char *Name)
{
    uint32_t index = 0;
    return QelIsCommandOptionPresent(Name, gKordOptionTable, &index);
}

KORD_STATUS KordGetNumberCmdLineArgument(const char *Name, uint32_t *Value)
{
    const QEL_COMMAND_OPTION *option = FindOption(Name);
    if (option == nullptr || Value == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    // A number too wide for 32 bits is never cut down to another index:
    // it is out of every range the tool takes.
    if (g_numberTooWide[option - gKordOptionTable]) {
        *Value = 0;
        return KORD_VALUE_OUT_OF_RANGE;
    }
    *Value = static_cast<uint32_t>(option->Value);
    return KORD_SUCCESS;
}

KORD_STATUS KordGetStringCmdLineArgumentAndOption(const char *Name, char *Word, char *SecondWord)
{
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    if (Name == nullptr || Word == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const QEL_COMMAND_OPTION *option = FindOption(Name);
    if (option == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const char *value = option->State == QEL_OPTION_STATE_GIVEN
                            ? reinterpret_cast<const char *>(static_cast<uintptr_t>(option->Value))
                            : nullptr;
    if (value == nullptr) {
        return KORD_SUCCESS;
    }
    char work[KORD_ARGUMENT_SIZE] = {};
    KepStringCopySafe(work, sizeof(work), value, std::strlen(value) + 1);
    char *first = KepStringTokenize(work, " ");
    bool feature = first != nullptr && (IsEnableFeature(first) || std::strstr(first, kPowerFeature) != nullptr);
    if (!feature) {
        // A port option name is read whole, spaces included.
        KepStringCopySafe(Word, KORD_ARGUMENT_SIZE, value, std::strlen(value) + 1);
        return KORD_SUCCESS;
    }
    char *second = KepStringTokenize(nullptr, " ");
    // A feature takes one word after its name: a third one is refused.
    if (second != nullptr && KepStringTokenize(nullptr, " ") != nullptr) {
        return KORD_BAD_COMMAND_LINE;
    }
    if (second != nullptr) {
        if (IsEnableFeature(first)) {
            if (std::strcmp(second, "disable") != 0 && std::strcmp(second, "enable") != 0) {
                return KORD_BAD_COMMAND_LINE;
            }
        } else if (!KordIsNumber(second)) {
            return KORD_BAD_COMMAND_LINE;
        }
    }
    KepStringCopySafe(Word, KORD_ARGUMENT_SIZE, first, std::strlen(first) + 1);
    if (second != nullptr && SecondWord != nullptr) {
        KepStringCopySafe(SecondWord, KORD_ARGUMENT_SIZE, second, std::strlen(second) + 1);
    }
    return KORD_SUCCESS;
}

KORD_STATUS KordGetStringCmdLineArgument(const char *Name, char *Word)
{
    return KordGetStringCmdLineArgumentAndOption(Name, Word, nullptr);
}

KORD_STATUS KordIsSetFeature(const char *Feature, bool *IsFeature)
{
    if (Feature == nullptr || IsFeature == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    char word[KORD_ARGUMENT_SIZE] = {};
    char second[KORD_ARGUMENT_SIZE] = {};
    KORD_STATUS status = KordGetStringCmdLineArgumentAndOption("set", word, second);
    *IsFeature = status == KORD_SUCCESS && std::strcmp(word, Feature) == 0;
    return status;
}

bool KordIsLocationValid(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    size_t length = std::strlen(Text);
    if (length < 3 || length > 7) {
        return false;
    }
    const char *colon = nullptr;
    for (const char *walk = Text; *walk != '\0'; walk++) {
        if (*walk == ':') {
            if (colon != nullptr) {
                return false;
            }
            colon = walk;
        } else if (*walk < '0' || *walk > '9') {
            return false;
        }
    }
    if (colon == nullptr) {
        return false;
    }
    size_t before = static_cast<size_t>(colon - Text);
    size_t after = length - before - 1;
    return before >= 1 && before <= 3 && after <= 3;
}

KORD_STATUS KordParseCommandLine(int32_t ArgumentCount, char **Arguments)
{
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    KEP_STATUS parsed = QelParseCommandLine(ArgumentCount, Arguments, gKordOptionTable);
    for (bool &tooWide : g_numberTooWide) {
        tooWide = false;
    }
    for (const char *name : kNumberOptions) {
        g_numberTooWide[QelFindCommandOption(name, gKordOptionTable)] =
            !_KordNumberOptionFits(ArgumentCount, Arguments, name, gKordOptionTable);
    }
    if (parsed != KEP_SUCCESS) {
        uint32_t optionIndex = KORD_NO_INDEX;
        uint32_t conflictIndex = KORD_NO_INDEX;
        char *token = nullptr;
        (void)QelGetCommandLineError(&optionIndex, &conflictIndex, &token);
        _KordPrintParserError(parsed, optionIndex, token);
        return KORD_BAD_COMMAND_LINE;
    }
    KORD_STATUS status = CheckAllowedArguments();
    if (status == KORD_SUCCESS) {
        status = CheckRequirements();
    }
    if (status == KORD_SUCCESS) {
        status = CheckSetFeatures();
    }
    if (status == KORD_SUCCESS && KordIsCommandOptionPresent("location")) {
        char location[KORD_ARGUMENT_SIZE] = {};
        status = KordGetStringCmdLineArgument("location", location);
        if (status == KORD_SUCCESS && !KordIsLocationValid(location)) {
            status = KORD_BAD_COMMAND_LINE;
        }
    }
    return status;
}

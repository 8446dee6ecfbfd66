// ParseCommandLine: the parser's verdict turned into the tool's messages,
// then the rules between options that the option table cannot express.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmdparse.h"
#include "kepbringup.h"
#include "vud_status.h"

namespace {

void Write(char *Message, uint32_t Size, const char *Format, ...) __attribute__((format(printf, 3, 4)));

void Write(char *Message, uint32_t Size, const char *Format, ...)
{
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(Message, Size, Format, arguments);
    va_end(arguments);
}

const char *OptionName(const QEL_COMMAND_OPTION *Table, uint32_t Index)
{
    return Index < ROMSMITH_OPTION_COUNT ? Table[Index].Name : "";
}

// The message and result of a parser failure.
uint32_t ReportParserFailure(KEP_STATUS Status, char *Message, uint32_t Size)
{
    const QEL_COMMAND_OPTION *table = _GetCommandOptionTable();
    uint32_t option = 0;
    uint32_t conflict = 0;
    char *token = nullptr;
    // It only copies the facts of the last parse error and cannot fail.
    (void)QelGetCommandLineError(&option, &conflict, &token);
    const char *tokenText = token == nullptr ? "" : token;
    switch (Status) {
    case QEL_STATUS_PARSE_INVALID_OPTION:
        Write(Message, Size, "Bad command line parameter '%s'.\n", tokenText);
        break;
    case QEL_STATUS_PARSE_CONFLICT:
        Write(Message, Size, "Conflicting command line parameters detected '%s', '%s'.\n", OptionName(table, option),
              OptionName(table, conflict));
        break;
    case QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS:
        if (option < ROMSMITH_OPTION_COUNT && std::strcmp(table[option].Name, "messages") == 0) {
            Write(Message, Size, "The name of custom messages configuration file is required for '%s'.\n",
                  table[option].Name);
            return VUD_CUSTOM_MESSAGES_ERROR;
        }
        Write(Message, Size, "Additional parameter is required for '%s'.\n", OptionName(table, option));
        break;
    case QEL_STATUS_PARSE_DUPLICATE:
        Write(Message, Size, "Duplicated line parameter detected '%s'.\n", tokenText);
        break;
    default:
        Write(Message, Size, "Parsing command line error.\n");
        break;
    }
    return VUD_BAD_COMMAND_PARAMETER;
}

// One rule of the command line: the first failing rule owns the message.
struct OptionRule {
    bool (*Fails)(void);
    const char *Message;
};

bool Given(const char *Name) { return IsCommandParamPresent(Name); }
bool OemFlow1(void) { return IsCommandSubParamPresent("oem", "h"); }

const OptionRule kRulesBeforeConditions[] = {
    {[] { return Given("s") && Given("l") && GetCommandStringParam("l") == nullptr; },
     "Conflicting command line parameters detected 's', 'l'.\n"},
    {[] { return Given("s") && IsInteractiveMode(); },
     "Command line parameter 's' cannot be used with interactive mode.\n"},
    {[] { return GetCommandStringParam("u") != nullptr && !OemFlow1(); },
     "Additional option is only allowed for '-u' in OEM mode.\n"},
    {[] { return Given("oem") && !OemFlow1() && !IsCommandSubParamPresent("oem", "d"); },
     "Additional command line parameter is required for 'oem'.\n"},
    {[] { return OemFlow1() && Given("u") && GetCommandStringParam("u") == nullptr; },
     "Additional option is required for '-u' in OEM mode.\n"},
    {[] { return OemFlow1() && Given("o"); }, "Result XML option is not available in OEM mode.\n"},
    {[] { return OemFlow1() && Given("b"); }, "Backup is not allowed in OEM mode.\n"},
    {[] { return Given("nvmsettings") && !Given("u"); }, "To use NVM settings, please use Update Mode.\n"},
};

const OptionRule kRulesAfterConditions[] = {
    {[] { return Given("d") && !OemFlow1(); }, "Discovery option is not available in specified OEM mode.\n"},
    {[] { return Given("m") && IsInteractiveMode(); },
     "Command line parameter 'm' cannot be used with interactive mode.\n"},
    {[] { return Given("FusesRevokeSigROT") && IsCommandSubParamPresent("if", "devlink"); },
     "FusesRevokeSigROT option is not available in devlink mode.\n"},
};

bool IsZivAllowed(void)
{
    uint32_t osType = 0;
    KepGetOsType(&osType);
    return osType == 4 || osType == 14;
}

}  // namespace

uint32_t ParseCommandLine(int32_t ArgumentCount, char **Arguments, char *Message, uint32_t Size)
{
    if (Message == nullptr || Size == 0) {
        return VUD_BAD_COMMAND_PARAMETER;
    }
    std::memset(Message, 0, Size);
    _ResetCommandOptionTable();
    KEP_STATUS status = QelParseCommandLine(ArgumentCount, Arguments, _GetCommandOptionTable());
    if (status != KEP_SUCCESS) {
        return ReportParserFailure(status, Message, Size);
    }
    for (const OptionRule &rule : kRulesBeforeConditions) {
        if (rule.Fails()) {
            Write(Message, Size, "%s", rule.Message);
            return VUD_BAD_COMMAND_PARAMETER;
        }
    }
    uint32_t result = VUD_SUCCESS;
    const QEL_COMMAND_OPTION *table = _GetCommandOptionTable();
    for (uint32_t index = 0; index < ROMSMITH_OPTION_COUNT; index++) {
        if (!EvaluateOptionCondition(table[index].Name, table[index].Condition)) {
            Write(Message, Size, "Additional command line parameter is required for '%s'.\n", table[index].Name);
            result = VUD_BAD_COMMAND_PARAMETER;
            break;
        }
    }
    if (Given("ziv") && !IsZivAllowed()) {
        Write(Message, Size, "Command line parameter '-ziv' is not allowed for %s", VudGetOsName());
        return VUD_BAD_COMMAND_PARAMETER;
    }
    for (const OptionRule &rule : kRulesAfterConditions) {
        if (rule.Fails()) {
            Write(Message, Size, "%s", rule.Message);
            return VUD_BAD_COMMAND_PARAMETER;
        }
    }
    return result;
}

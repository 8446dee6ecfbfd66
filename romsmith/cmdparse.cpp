// The option table of the update tool and the queries on its parsed state.
#include "cmdparse.h"

#include <cstring>

#include "kepos_memory.h"

namespace {

QEL_COMMAND_OPTION g_oemSubOptions[] = {
    {"h", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"d", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
};

QEL_COMMAND_OPTION g_interfaceSubOptions[] = {
    {"vendor", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"ioctl", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"devlink", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
};

// name, type, state, minimum, maximum (then value), conflict mask, sub-table, condition
QEL_COMMAND_OPTION g_options[ROMSMITH_OPTION_COUNT + 1] = {
    {"h", QEL_OPTION_FLAG, 0, 0, 0, 0x6, nullptr, nullptr},
    {"?", QEL_OPTION_FLAG, 0, 0, 0, 0x6, nullptr, nullptr},
    {"v", QEL_OPTION_FLAG, 0, 0, 0, 0x6, nullptr, nullptr},
    {"s", QEL_OPTION_FLAG, 0, 0, 0, 0x2, nullptr, nullptr},
    {"i", QEL_OPTION_FLAG, 0, 0, 0, 0x821, nullptr, nullptr},
    {"u", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0x1, nullptr, nullptr},
    {"c", QEL_OPTION_STRING, 0, 0, 0, 0x10, nullptr, nullptr},
    {"messages", QEL_OPTION_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"l", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"o", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"m", QEL_OPTION_STRING, 0, 0, 0, 0, nullptr, nullptr},
    {"f", QEL_OPTION_FLAG, 0, 0, 0, 0x108, nullptr, nullptr},
    {"P", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"d", QEL_OPTION_STRING, 0, 0, 0, 0x401, nullptr, "c && oem"},
    {"oem", QEL_OPTION_SUB_OPTIONS, 0, 0, 1, 0, g_oemSubOptions, "u || i || d"},
    {"a", QEL_OPTION_STRING, 0, 0, 0, 0x40, nullptr, nullptr},
    {"b", QEL_OPTION_FLAG, 0, 0, 0, 0xA0, nullptr, nullptr},
    {"r", QEL_OPTION_FLAG, 0, 0, 0, 0x4F5, nullptr, "m"},
    {"rd", QEL_OPTION_FLAG, 0, 0, 0, 0x4, nullptr, nullptr},
    {"sv", QEL_OPTION_FLAG, 0, 0, 0, 0x108, nullptr, nullptr},
    {"ziv", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"RecoveryDevices", QEL_OPTION_FLAG, 0, 0, 0, 0x2C4, nullptr, "u || i || d"},
    {"UpdateDevices", QEL_OPTION_FLAG, 0, 0, 0, 0x280, nullptr, "u || i || d"},
    {"optinminsrev", QEL_OPTION_FLAG, 0, 0, 0, 0x400, nullptr, "c"},
    {"location", QEL_OPTION_STRING, 0, 0, 0, 0, nullptr, "u || i || d || optinminsrev || FusesRevokeSigROT"},
    {"if", QEL_OPTION_SUB_OPTIONS, 0, 0, 1, 0, g_interfaceSubOptions, nullptr},
    {"nvmsettings", QEL_OPTION_STRING, 0, 0, 0, 0x800, nullptr, "u && location || m"},
    {"FusesRevokeSigROT", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"debug_mox_driver", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"debug_save_image", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"debug_allow_update", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
    {"debug_skip_device_excluded", QEL_OPTION_FLAG, 0, 0, 0, 0x108, nullptr, nullptr},
    {"debug_skip_all_excluded", QEL_OPTION_FLAG, 0, 0, 0, 0x108, nullptr, nullptr},
    {"debug_full_verify", QEL_OPTION_FLAG, 0, 0, 0, 0x108, nullptr, nullptr},
    {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
};

// Before a parse the value field holds the maximum: 1 for the sub-option
// lists, 0 for every other record.
void ResetRecords(QEL_COMMAND_OPTION *Table)
{
    for (QEL_COMMAND_OPTION *option = Table; option->Type != QEL_OPTION_END; option++) {
        option->State = QEL_OPTION_STATE_NOT_GIVEN;
        option->Value = option->Type == QEL_OPTION_SUB_OPTIONS ? 1 : 0;
    }
}

const QEL_COMMAND_OPTION &FindOption(const char *Name)
{
    return g_options[QelFindCommandOption(Name, g_options)];
}

}  // namespace

QEL_COMMAND_OPTION *_GetCommandOptionTable(void) { return g_options; }

void _ResetCommandOptionTable(void)
{
    ResetRecords(g_oemSubOptions);
    ResetRecords(g_interfaceSubOptions);
    ResetRecords(g_options);
}

bool IsCommandParamPresent(const char *Name)
{
    uint32_t index = 0;
    return QelIsCommandOptionPresent(Name, g_options, &index);
}

bool IsCommandSubParamPresent(const char *Name, const char *SubName)
{
    if (!IsCommandParamPresent(Name)) {
        return false;
    }
    uint32_t index = 0;
    return QelIsCommandOptionPresent(SubName, FindOption(Name).SubTable, &index);
}

const char *GetCommandStringParam(const char *Name)
{
    const QEL_COMMAND_OPTION &option = FindOption(Name);
    if (option.State != QEL_OPTION_STATE_GIVEN ||
        (option.Type != QEL_OPTION_STRING && option.Type != QEL_OPTION_OPTIONAL_STRING)) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(static_cast<uintptr_t>(option.Value));
}

bool EvaluateOptionCondition(const char *Name, const char *Condition)
{
    if (Condition == nullptr || !IsCommandParamPresent(Name)) {
        return true;
    }
    size_t length = std::strlen(Condition);
    char *copy = static_cast<char *>(KEP_ALLOCATE(length + 1));
    if (copy == nullptr) {
        return true;
    }
    std::memcpy(copy, Condition, length + 1);
    // Words are split at single spaces: two spaces in a row give an empty word.
    char *words[64];
    size_t count = 0;
    for (char *word = copy; count < 64;) {
        words[count++] = word;
        char *space = std::strchr(word, ' ');
        if (space == nullptr) {
            break;
        }
        *space = '\0';
        word = space + 1;
    }
    bool result = IsCommandParamPresent(words[0]);
    for (size_t i = 1; i + 1 < count; i += 2) {
        const char *op = words[i];
        bool operand = IsCommandParamPresent(words[i + 1]);
        if (op[0] != '|' && op[0] != '&') {
            continue;
        }
        if (std::strcmp(op, "||") == 0) {
            result = operand || result;
        } else if (std::strcmp(op, "&&") == 0) {
            result = operand && result;
        }
    }
    KEP_FREE(copy);
    return result;
}

bool IsInteractiveMode(void)
{
    static const char *const kActionOptions[] = {"h", "?", "v", "i", "d", "u", "r", "optinminsrev",
                                                 "FusesRevokeSigROT"};
    for (const char *name : kActionOptions) {
        if (IsCommandParamPresent(name)) {
            return false;
        }
    }
    return true;
}

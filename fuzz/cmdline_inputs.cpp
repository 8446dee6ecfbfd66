// Drives flashwright's command-line parser with one input.
#include "cmdline_inputs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdparse.h"
#include "fuzz_require.h"
#include "vud_status.h"

namespace {

using fuzzinput::Require;

// More arguments than the parser's token store holds.
constexpr size_t kMaxArguments = QEL_COMMAND_TOKEN_SLOTS + 8;

}  // namespace

void RomsmithExerciseCommandLineInput(const uint8_t *Data, size_t Size)
{
    // The program name takes the first place and counts towards kMaxArguments, so the input
    // supplies at most kMaxArguments - 1 words.
    std::vector<std::string> words{"flashwright"};
    std::string word;
    for (size_t i = 0; i < Size && words.size() < kMaxArguments; i++) {
        // Each separator ends a word, even an empty one: "a", two newlines and "b" give the
        // arguments "a", "" and "b".
        if (Data[i] == '\n' || Data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(Data[i]));
        }
    }
    // Takes the last word when no separator follows it; an input that ends in a separator adds no
    // extra empty argument.
    if (!word.empty() && words.size() < kMaxArguments) {
        words.push_back(word);
    }
    // The pointers are taken only once words is complete, because a later push_back could move the
    // strings and leave them dangling.
    std::vector<char *> arguments;
    for (std::string &text : words) {
        arguments.push_back(text.data());
    }
    // Ends the array with null as argv does; the count passed below comes from words and leaves it
    // out.
    arguments.push_back(nullptr);

    char message[ROMSMITH_MESSAGE_SIZE];
    // Filled with a byte other than zero, so that the terminator looked for after the call must
    // have been written by the parser.
    std::memset(message, 'x', sizeof(message));
    uint32_t status = ParseCommandLine(static_cast<int32_t>(words.size()), arguments.data(), message,
                                       sizeof(message));
    Require(status == VUD_SUCCESS || status == VUD_BAD_COMMAND_PARAMETER || status == VUD_CUSTOM_MESSAGES_ERROR);
    Require(std::memchr(message, '\0', sizeof(message)) != nullptr);
    if (status == VUD_SUCCESS) {
        // The results of most queries are ignored: they run so that a crash or bad memory access
        // on a parsed command line shows up.
        IsInteractiveMode();
        const QEL_COMMAND_OPTION *table = _GetCommandOptionTable();
        for (uint32_t i = 0; i < ROMSMITH_OPTION_COUNT; i++) {
            IsCommandParamPresent(table[i].Name);
            const char *value = GetCommandStringParam(table[i].Name);
            if (value != nullptr) {
                Require(std::strlen(value) < QEL_COMMAND_TOKEN_SIZE);
            }
            if (table[i].Condition != nullptr) {
                EvaluateOptionCondition(table[i].Name, table[i].Condition);
            }
            // A subtable ends at its QEL_OPTION_END entry, while the main table is walked by its
            // count.
            for (const QEL_COMMAND_OPTION *sub = table[i].SubTable; sub != nullptr && sub->Type != QEL_OPTION_END;
                 sub++) {
                IsCommandSubParamPresent(table[i].Name, sub->Name);
            }
        }
        IsLocationParamValid(GetCommandStringParam("location"));
    }
    // Runs after a failed parse too, since the fuzzer feeds many inputs to one process and the
    // option table outlives the call.
    _ResetCommandOptionTable();
}

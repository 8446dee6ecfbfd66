// The command line of the update tool: its option table, the rules between
// options that the parser itself does not know, the run flags the options
// set in the update library, the usage texts and the option queries the
// rest of the front end uses.
#pragma once

#include "vud_os_name.h"

#include <cstdint>

#include "qelcmdline_i.h"

// Records of the option table before its end record.
#define ROMSMITH_OPTION_COUNT 34u

// Size of the message buffer the main routine hands ParseCommandLine.
#define ROMSMITH_MESSAGE_SIZE 512u

// Parses the arguments against the option table (states cleared first) and
// checks the rules. 0; 5 for a refused command line; 27 for a messages
// option without a file name. Message is cleared first and receives the
// refusal's text.
[[nodiscard]] uint32_t ParseCommandLine(int32_t ArgumentCount, char **Arguments, char *Message, uint32_t Size);

bool IsCommandParamPresent(const char *Name);
bool IsCommandSubParamPresent(const char *Name, const char *SubName);
// The option's value text; null when it was not given or carries no value.
const char *GetCommandStringParam(const char *Name);
// True when the condition holds, the option was not given or there is no
// condition. Words joined by "||" or "&&", left to right, no precedence.
bool EvaluateOptionCondition(const char *Name, const char *Condition);
// No action option given: none of h ? v i d u r optinminsrev FusesRevokeSigROT.
bool IsInteractiveMode(void);
// "S:B" up to "SS:BBB", decimal.
bool IsLocationParamValid(const char *Text);
// Sets the run flags of the given options (not those of -oem and -location)
// and returns the device mode filter: 16 for -RecoveryDevices, 8 for
// -UpdateDevices, else 0.
[[nodiscard]] uint32_t SetRunFlags(void);

void PrintUsage(void);
void PrintUsageCustom1(void);

// The process-wide option table (ROMSMITH_OPTION_COUNT records and the end
// record).
QEL_COMMAND_OPTION *_GetCommandOptionTable(void);
// Puts every record of the table and its sub-tables back to "not given".
void _ResetCommandOptionTable(void);

// Shell commands of the OS layer: the current shell, commands run silently,
// and commands whose output is scanned. The command text is the caller's;
// callers build it from fixed text and values checked against a strict
// pattern. Only the fixed redirection is appended here.
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_shell.h"
#include "kepos_string.h"

namespace {
constexpr char kTcsh[] = "/bin/tcsh";
constexpr char kSh[] = "/bin/sh";
} // namespace

const char *_KepGetCurrentShell(void)
{
    const char *shell = nullptr;
    FILE *pipe = KepPlatOpenCommand("echo $0");
    if (pipe == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepGetCurrentShell: Cannot open file pointer by popen, errno: %#x\n",
                      errno);
    } else {
        char word[64] = {};
        if (std::fscanf(pipe, "%63s", word) != 1) {
            KepDebugPrint(KEP_DEBUG_OS, "_KepGetCurrentShell: ERROR - could not get shell response\n");
        } else if (std::strcmp(word, "-tcsh") == 0) {
            shell = kTcsh;
        } else if (std::strcmp(word, "sh") == 0) {
            shell = kSh;
        } else {
            KepDebugPrint(KEP_DEBUG_OS, "_KepGetCurrentShell: ERROR - unknown shell: %s\n", word);
        }
        KepPlatCloseCommand(pipe);
    }
    if (shell == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepGetCurrentShell: ERROR, cannot determine current shell - returning default - %s\n", kSh);
        shell = kSh;
    }
    return shell;
}

KEP_STATUS _KepSilentCommand(const char *Command, KEP_STATUS FailureStatus)
{
    if (Command == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepSilentCommand: ERROR Command is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    const char *redirection =
        std::strcmp(_KepGetCurrentShell(), kTcsh) == 0 ? " > & /dev/null" : " > /dev/null 2>&1";
    size_t size = std::strlen(Command) + std::strlen(redirection) + 1;
    char *line = static_cast<char *>(KEP_ALLOCATE(size));
    if (line == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KepPrintStringFormattedSafe(line, size, "%s%s", Command, redirection);
    KEP_STATUS status = KEP_SUCCESS;
    if (KepPlatRunCommand(line) != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepSilentCommand: Cannot execute command %s - errno %d\n", Command,
                      errno);
        status = FailureStatus;
    }
    KEP_FREE(line);
    return status;
}

KEP_STATUS _KepScanResponseOfCommand(const char *Command, KEP_STATUS FailureStatus, const char *Format, ...)
{
    if (Command == nullptr || Format == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepScanResponseOfCommand: Command or Format is NULL!\n");
        return KEP_INVALID_PARAMETER;
    }
    FILE *pipe = KepPlatOpenCommand(Command);
    if (pipe == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepScanResponseOfCommand: Command '%s' execution failed! Errno: %d\n",
                      Command, errno);
        return FailureStatus;
    }
    va_list args;
    va_start(args, Format);
    int scanned = std::vfscanf(pipe, Format, args);
    va_end(args);
    KEP_STATUS status = KEP_SUCCESS;
    if (scanned < 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepScanResponseOfCommand: Scanning for command '%s' failed! Errno: %d\n",
                      Command, errno);
        status = FailureStatus;
    }
    KepPlatCloseCommand(pipe);
    return status;
}

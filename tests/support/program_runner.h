// Runs a built program as a separate process for end-to-end tests: given
// arguments, working directory, extra or removed environment variables and
// standard input text; gives back the exit code and what it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int ExitCode = -1;  // -1 when the program did not end normally
    std::string Out;
    std::string Err;
};

struct ProgramOptions {
    std::string WorkingDirectory;                                // empty: the test's own
    std::vector<std::pair<std::string, std::string>> SetVariables;
    std::vector<std::string> UnsetVariables;
    std::string Input;                                           // standard input (then end of file)
};

// A run of flashwright in WorkingDirectory with the debug-log variables
// removed, so a developer's environment does not change what it prints; with
// BehaviourWord the behaviour word YUK_CONFIG is 1.
ProgramOptions FlashwrightOptions(const std::string &WorkingDirectory, bool BehaviourWord = true);
// The same run on a fresh default host: KEP_SIMHOST removed and the host's
// state kept in WorkingDirectory/state (XDG_STATE_HOME), so that the host
// is created as a newcomer's first run creates it.
ProgramOptions DefaultHostFlashwrightOptions(const std::string &WorkingDirectory);

// Argument 0 is the program path itself.
ProgramRun RunProgram(const std::string &Program, const std::vector<std::string> &Arguments,
                      const ProgramOptions &Options = ProgramOptions());

// A program started in the background, its standard input kept open until
// CloseInput, so that a test can act while it runs.
class RunningProgram {
public:
    RunningProgram(const std::string &Program, const std::vector<std::string> &Arguments,
                   const ProgramOptions &Options = ProgramOptions());
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // Reads standard output until it holds Text or TimeoutMilliseconds pass.
    bool WaitForOutput(const std::string &Text, int TimeoutMilliseconds);
    void CloseInput();
    // The process id, for a test that signals the program itself.
    int Pid() const { return m_pid; }
    // Closes the input, collects the rest of the output and the exit code.
    ProgramRun Finish();

private:
    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    ProgramRun m_run;
};

// A private temporary directory, removed with everything in it.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;
    const std::string &Path() const { return m_path; }
    // Reads a file below the directory; empty when missing.
    std::string Read(const std::string &Name) const;
    bool Exists(const std::string &Name) const;
    // The names in the directory that start with Prefix, in directory order.
    std::vector<std::string> Names(const std::string &Prefix) const;
    // The update library's debug logs ("romsmith_*") a run left here, one
    // after the other.
    std::string DebugLogs() const;

private:
    std::string m_path;
};

// flashwright (at Program) -i -l LOG in Work with the update library's
// debug log on, after the LOG and debug logs of an earlier run are removed;
// the run leaves its debug logs for Work.DebugLogs().
ProgramRun RunInventoryWithDebugLog(const std::string &Program, const TempDirectory &Work);

// Checks that a run ended by its own exit path (an exit code from 0 to 255)
// and printed no sanitizer report.
void ExpectCleanExit(const ProgramRun &Run);

// Makes Path a new folder this process cannot write into: mode 0500 and, for
// root (whom modes do not stop), the immutable attribute. False when this
// user or file system still allows writing there (nothing is left set).
bool MakeReadOnlyFolder(const std::string &Path);
// Clears the immutable attribute again, so that the folder can be removed.
void ReleaseReadOnlyFolder(const std::string &Path);

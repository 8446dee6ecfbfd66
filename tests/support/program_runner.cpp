// Separate-process runs of the built programs for end-to-end tests.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim_host_fixture.h"

namespace {

// Runs a program as a child process connected by three pipes and gathers its output and exit code.
// RunProgram is a RunningProgram finished at once; a test that has to act in between holds the
// object itself, and both go through Start, Collect and WaitForExit. Output read during a wait
// stays in m_run, so later waits and the final result see the whole text. Finish closes the input,
// reads both streams to their end and only then reaps the child. The rest prepares option sets and
// temporary folders and checks results.
void Drain(int Descriptor, std::string *Text, bool *Open)
{
    char buffer[4096];
    ssize_t got = read(Descriptor, buffer, sizeof(buffer));
    if (got > 0) {
        Text->append(buffer, static_cast<size_t>(got));
    } else {
        *Open = false;
    }
}

}  // namespace

namespace {

// The environment a run gets: this process's own with Options' variables
// removed and set (a variable set anew goes last, as setenv puts it).
std::vector<std::string> RunEnvironment(const ProgramOptions &Options)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; entry++) {
        // Whole names are compared, so unsetting MOX_DEBUG would leave MOX_DEBUG_LOG in place.
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool removed = false;
        for (const std::string &unset : Options.UnsetVariables) {
            removed = removed || name == unset;
        }
        if (!removed) {
            environment.push_back(text);
        }
    }
    // Setting comes after removal, so a variable named in both lists ends up set. A name given
    // twice in SetVariables keeps its last value, because the second pair finds and replaces the
    // entry made by the first.
    for (const auto &[name, value] : Options.SetVariables) {
        bool replaced = false;
        for (std::string &text : environment) {
            // The equals sign is part of the comparison: for YUK_CONFIG, 10 characters long, the
            // first 11 must read "YUK_CONFIG=", so a longer name with the same beginning does not
            // match.
            if (!replaced && text.compare(0, name.size() + 1, name + "=") == 0) {
                text = name + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) {
            environment.push_back(name + "=" + value);
        }
    }
    return environment;
}

// Starts the program with pipes on its three standard streams. It is
// spawned rather than forked: a fork copies the page tables of this test
// process (its sanitizer shadow and the images it holds), a cost every run
// of a program paid before it started. A program that cannot be started
// ends as a forked child did: 126 when it could not enter its working
// directory, 127 when it could not be run; *Failed then holds that code
// and no process is left.
int Start(const std::string &Program, const std::vector<std::string> &Arguments, const ProgramOptions &Options,
          int *In, int *Out, int *Err, int *Failed)
{
    int out[2], err[2], in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) {
        return -1;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(Program.c_str()));
    for (const std::string &argument : Arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // envp holds pointers into these strings, as argv does into Program and Arguments, so this
    // vector must stay alive and unchanged until the spawn call returns.
    const std::vector<std::string> environment = RunEnvironment(Options);
    std::vector<char *> envp;
    for (const std::string &text : environment) {
        envp.push_back(const_cast<char *>(text.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child keeps just the duplicates on 0, 1 and 2. If it still held in[1], the write end of
    // its own standard input, it would never see end of file there.
    for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, descriptor);
    }
    // The directory change happens in the child before the program is executed, so a relative
    // Program path is looked up from WorkingDirectory.
    if (!Options.WorkingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, Options.WorkingDirectory.c_str());
    }
    pid_t child = -1;
    const int spawned = posix_spawn(&child, Program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. With out[1] or err[1] still open here, reading would
    // never reach end of file and Collect without a time-out would not return.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        // The spawn call returns one error number for a failed directory change and a failed
        // execution alike, so the folder is examined afterwards to choose between 126 and 127.
        struct stat folder;
        const bool enterable = Options.WorkingDirectory.empty() ||
                               (stat(Options.WorkingDirectory.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
                                access(Options.WorkingDirectory.c_str(), X_OK) == 0);
        *Failed = enterable ? 127 : 126;
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return -1;
    }
    *In = in[1];
    *Out = out[0];
    *Err = err[0];
    if (!Options.Input.empty()) {
        ssize_t written = write(in[1], Options.Input.data(), Options.Input.size());
        (void)written;
    }
    return child;
}

// Reads both streams until both end or the time-out (-1: none) passes.
void Collect(int Out, int Err, ProgramRun *Run, const std::string *Wanted, int TimeoutMilliseconds)
{
    bool outOpen = Out >= 0;
    bool errOpen = Err >= 0;
    while (outOpen || errOpen) {
        // Checked before waiting, so text that arrived during an earlier call is found without
        // another read.
        if (Wanted != nullptr && Run->Out.find(*Wanted) != std::string::npos) {
            return;
        }
        // poll ignores an entry with descriptor -1, so a stream that has ended no longer wakes the
        // loop while the other is still read.
        struct pollfd watch[2] = {{outOpen ? Out : -1, POLLIN, 0}, {errOpen ? Err : -1, POLLIN, 0}};
        int ready = poll(watch, 2, TimeoutMilliseconds);
        if (ready <= 0) {
            return;
        }
        // A writer that closes without sending more may raise POLLHUP alone; the read then returns
        // 0 and marks the stream as ended.
        if (outOpen && (watch[0].revents & (POLLIN | POLLHUP)) != 0) {
            Drain(Out, &Run->Out, &outOpen);
        }
        if (errOpen && (watch[1].revents & (POLLIN | POLLHUP)) != 0) {
            Drain(Err, &Run->Err, &errOpen);
        }
    }
}

// Reaps the child. A program that calls exit(3) gives 3; one killed by a signal gives -1.
int WaitForExit(int Pid)
{
    int status = 0;
    if (Pid > 0 && waitpid(Pid, &status, 0) == Pid && WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return -1;
}

}  // namespace

ProgramOptions FlashwrightOptions(const std::string &WorkingDirectory, bool BehaviourWord)
{
    ProgramOptions options;
    options.WorkingDirectory = WorkingDirectory;
    options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG"};
    if (BehaviourWord) {
        options.SetVariables = {{"YUK_CONFIG", "1"}};
    }
    return options;
}

ProgramOptions DefaultHostFlashwrightOptions(const std::string &WorkingDirectory)
{
    // BehaviourWord keeps its default here, so YUK_CONFIG is 1 in these runs too.
    ProgramOptions options = FlashwrightOptions(WorkingDirectory);
    options.UnsetVariables.push_back("KEP_SIMHOST");
    options.SetVariables.push_back({"XDG_STATE_HOME", WorkingDirectory + "/state"});
    return options;
}

ProgramRun RunProgram(const std::string &Program, const std::vector<std::string> &Arguments,
                      const ProgramOptions &Options)
{
    // The input is closed straight after the start, so the program reads Options.Input and then
    // end of file. The destructor's own Finish finds m_pid at -1 and has nothing left to do.
    RunningProgram program(Program, Arguments, Options);
    return program.Finish();
}

RunningProgram::RunningProgram(const std::string &Program, const std::vector<std::string> &Arguments,
                               const ProgramOptions &Options)
{
    int failed = -1;
    m_pid = Start(Program, Arguments, Options, &m_in, &m_out, &m_err, &failed);
    // After a failed start the three descriptors are still -1, so CloseInput and Finish touch
    // nothing and Finish returns this code. It stays -1 when the pipes could not be made.
    if (m_pid <= 0) {
        m_run.ExitCode = failed;
    }
}

// Waits without a time limit for a program that is still running, so the program has to end by
// itself or be signalled through Pid first.
RunningProgram::~RunningProgram() { Finish(); }

bool RunningProgram::WaitForOutput(const std::string &Text, int TimeoutMilliseconds)
{
    Collect(m_out, m_err, &m_run, &Text, TimeoutMilliseconds);
    return m_run.Out.find(Text) != std::string::npos;
}

void RunningProgram::CloseInput()
{
    if (m_in >= 0) {
        close(m_in);
        m_in = -1;
    }
}

ProgramRun RunningProgram::Finish()
{
    CloseInput();
    if (m_pid > 0) {
        // Reading has to come before waiting: a child blocked on a full pipe would never exit.
        // Setting m_pid to -1 at the end makes a second call return the stored result.
        Collect(m_out, m_err, &m_run, nullptr, -1);
        close(m_out);
        close(m_err);
        m_out = m_err = -1;
        m_run.ExitCode = WaitForExit(m_pid);
        m_pid = -1;
    }
    return m_run;
}

TempDirectory::TempDirectory() : m_path(MakeTempDirectory("kep-run-test-")) {}

TempDirectory::~TempDirectory() { RemoveTree(m_path); }

std::string TempDirectory::Read(const std::string &Name) const
{
    std::ifstream file(m_path + "/" + Name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool TempDirectory::Exists(const std::string &Name) const
{
    struct stat info;
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return lstat((m_path + "/" + Name).c_str(), &info) == 0;
}

std::vector<std::string> TempDirectory::Names(const std::string &Prefix) const
{
    std::vector<std::string> names;
    if (DIR *directory = opendir(m_path.c_str())) {
        while (struct dirent *entry = readdir(directory)) {
            const std::string name = entry->d_name;
            // Matches at position 0 only. An empty Prefix matches everything, including the "."
            // and ".." entries.
            if (name.rfind(Prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        closedir(directory);
    }
    return names;
}

std::string TempDirectory::DebugLogs() const
{
    std::string text;
    for (const std::string &name : Names("romsmith_")) {
        text += Read(name);
    }
    return text;
}

ProgramRun RunInventoryWithDebugLog(const std::string &Program, const TempDirectory &Work)
{
    for (const std::string &name : Work.Names("romsmith_")) {
        std::remove((Work.Path() + "/" + name).c_str());
    }
    std::remove((Work.Path() + "/LOG").c_str());
    ProgramOptions options = FlashwrightOptions(Work.Path());
    // FlashwrightOptions lists this variable for removal, but RunEnvironment sets variables after
    // removing them, so the run still gets the value 1.
    options.SetVariables.push_back({"VUD_DEBUGLOG", "1"});
    return RunProgram(Program, {"-i", "-l", "LOG"}, options);
}

void ExpectCleanExit(const ProgramRun &Run)
{
    // A negative code means that no normal exit was recorded, such as death by a signal. A failed
    // ASSERT leaves this function only; the calling test goes on.
    ASSERT_GE(Run.ExitCode, 0) << Run.Out << Run.Err;
    EXPECT_LT(Run.ExitCode, 256);
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        EXPECT_EQ(std::string::npos, Run.Err.find(report)) << Run.Err;
        EXPECT_EQ(std::string::npos, Run.Out.find(report)) << Run.Out;
    }
}

namespace {
bool SetImmutable(const std::string &Path, bool On)
{
    int descriptor = open(Path.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    // The current flags are read first and a single bit is changed, so the folder's other
    // attributes are kept.
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
}
} // namespace

bool MakeReadOnlyFolder(const std::string &Path)
{
    if (mkdir(Path.c_str(), 0500) != 0) {
        return false;
    }
    if (geteuid() == 0) {
        (void)SetImmutable(Path, true);  // a file system without the attribute is found out below
    }
    // The answer comes from trying to create a file, not from the mode or the attribute call. If
    // that succeeds, the probe is deleted and the attribute cleared, but the folder itself
    // remains.
    std::string probe = Path + "/probe";
    int descriptor = open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (descriptor < 0) {
        return true;
    }
    close(descriptor);
    unlink(probe.c_str());
    ReleaseReadOnlyFolder(Path);
    return false;
}

void ReleaseReadOnlyFolder(const std::string &Path) { (void)SetImmutable(Path, false); }

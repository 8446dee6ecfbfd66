// Separate-process runs of the built programs for end-to-end tests.
#include "program_runner.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim_host_fixture.h"

namespace {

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

ProgramRun RunProgram(const std::string &Program, const std::vector<std::string> &Arguments,
                      const ProgramOptions &Options)
{
    ProgramRun run;
    int out[2], err[2], in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) {
        return run;
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(descriptor);
        }
        if (!Options.WorkingDirectory.empty() && chdir(Options.WorkingDirectory.c_str()) != 0) {
            _exit(126);
        }
        for (const std::string &name : Options.UnsetVariables) {
            unsetenv(name.c_str());
        }
        for (const auto &[name, value] : Options.SetVariables) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(Program.c_str()));
        for (const std::string &argument : Arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(Program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!Options.Input.empty()) {
        ssize_t written = write(in[1], Options.Input.data(), Options.Input.size());
        (void)written;
    }
    close(in[1]);
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        struct pollfd watch[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (poll(watch, 2, -1) < 0) {
            break;
        }
        if (outOpen && (watch[0].revents & (POLLIN | POLLHUP)) != 0) {
            Drain(out[0], &run.Out, &outOpen);
        }
        if (errOpen && (watch[1].revents & (POLLIN | POLLHUP)) != 0) {
            Drain(err[0], &run.Err, &errOpen);
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.ExitCode = WEXITSTATUS(status);
    }
    return run;
}

TempDirectory::TempDirectory()
{
    const char *temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") + "/kep-run-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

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
    return lstat((m_path + "/" + Name).c_str(), &info) == 0;
}

// Shell commands of the simulated host: scripted answers, never a real shell.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "kep_platform.h"
#include "sim_control.h"
#include "sim_host.h"
#include "sim_moxdriver.h"

namespace {
struct Answer {
    int exitStatus;
    std::string output;
};
std::map<std::string, Answer> g_answers;
std::vector<std::string> g_history;

// The command without the redirection a silent command gets appended.
std::string WithoutSilentSuffix(const std::string &command)
{
    for (const char *suffix : {" > /dev/null 2>&1", " > & /dev/null"}) {
        std::string ending(suffix);
        if (command.size() > ending.size() &&
            command.compare(command.size() - ending.size(), ending.size(), ending) == 0) {
            return command.substr(0, command.size() - ending.size());
        }
    }
    return command;
}

// A test's scripted answer first (exact text, then without the silent
// redirection), then the host's own answer; an unknown command answers as
// a shell does for a missing program.
Answer Lookup(const char *command)
{
    g_history.emplace_back(command);
    std::string bare = WithoutSilentSuffix(command);
    for (const std::string &text : {std::string(command), bare}) {
        auto found = g_answers.find(text);
        if (found != g_answers.end()) {
            return found->second;
        }
    }
    Answer answer{127, std::string()};
    if (!SimMoxShellAnswer(bare, &answer.exitStatus, &answer.output)) {
        SimShellHostAnswer(bare, &answer.exitStatus, &answer.output);
    }
    return answer;
}
} // namespace

void SimShellSetAnswer(const std::string &command, int exitStatus, const std::string &output)
{
    g_answers[command] = Answer{exitStatus, output};
}

void SimShellClearAnswers(void)
{
    g_answers.clear();
    g_history.clear();
}

std::vector<std::string> SimShellHistory(void) { return g_history; }

int KepPlatRunCommand(const char *command)
{
    if (command == nullptr) {
        return -1;
    }
    return (Lookup(command).exitStatus & 0xFF) << 8;
}

namespace {
// An open command's output (the stream reads it in place) and wait status.
struct OpenCommand {
    std::string output;
    int status;
};
std::map<FILE *, std::unique_ptr<OpenCommand>> g_open;
}

FILE *KepPlatOpenCommand(const char *command)
{
    if (command == nullptr) {
        return nullptr;
    }
    Answer answer = Lookup(command);
    auto open = std::make_unique<OpenCommand>(OpenCommand{answer.output, (answer.exitStatus & 0xFF) << 8});
    // The stream reads the output from memory: no file per command.
    FILE *stream = fmemopen(open->output.data(), open->output.size(), "r");
    if (stream == nullptr) {
        return nullptr;
    }
    g_open[stream] = std::move(open);
    return stream;
}

int KepPlatCloseCommand(FILE *stream)
{
    auto found = g_open.find(stream);
    if (stream == nullptr || found == g_open.end()) {
        return -1;
    }
    int status = found->second->status;
    fclose(stream);
    g_open.erase(found);
    return status;
}

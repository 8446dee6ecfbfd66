// Shell commands of the simulated host: scripted answers, never a real shell.
#include <cstring>
#include <map>

#include "kep_platform.h"
#include "sim_control.h"

namespace {
struct Answer {
    int exitStatus;
    std::string output;
};
std::map<std::string, Answer> g_answers;
std::vector<std::string> g_history;

// An unknown command answers as a shell does for a missing program.
Answer Lookup(const char *command)
{
    g_history.emplace_back(command);
    auto found = g_answers.find(command);
    if (found != g_answers.end()) {
        return found->second;
    }
    return Answer{127, std::string()};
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
std::map<FILE *, int> g_openStatus;
}

FILE *KepPlatOpenCommand(const char *command)
{
    if (command == nullptr) {
        return nullptr;
    }
    Answer answer = Lookup(command);
    FILE *stream = tmpfile();
    if (stream == nullptr) {
        return nullptr;
    }
    fwrite(answer.output.data(), 1, answer.output.size(), stream);
    rewind(stream);
    g_openStatus[stream] = (answer.exitStatus & 0xFF) << 8;
    return stream;
}

int KepPlatCloseCommand(FILE *stream)
{
    auto found = g_openStatus.find(stream);
    if (stream == nullptr || found == g_openStatus.end()) {
        return -1;
    }
    int status = found->second;
    g_openStatus.erase(found);
    fclose(stream);
    return status;
}

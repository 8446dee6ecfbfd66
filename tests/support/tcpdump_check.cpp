// The pcap writer and the tcpdump run (tcpdump_check.h).
#include "tcpdump_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {
void Put32(std::ofstream &Out, uint32_t Value) { Out.write(reinterpret_cast<const char *>(&Value), 4); }
void Put16(std::ofstream &Out, uint16_t Value) { Out.write(reinterpret_cast<const char *>(&Value), 2); }
} // namespace

void WritePcap(const std::string &Path, const std::vector<std::vector<uint8_t>> &Frames)
{
    constexpr uint32_t kMagic = 0xA1B2C3D4u;
    constexpr uint32_t kSnapLength = 65535;
    constexpr uint32_t kLinkTypeEthernet = 1;
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    Put32(out, kMagic);
    Put16(out, 2);  // version 2.4
    Put16(out, 4);
    Put32(out, 0);  // time zone
    Put32(out, 0);  // accuracy
    Put32(out, kSnapLength);
    Put32(out, kLinkTypeEthernet);
    uint32_t second = 1;
    for (const auto &frame : Frames) {
        Put32(out, second++);
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(frame.size()));
        Put32(out, static_cast<uint32_t>(frame.size()));
        out.write(reinterpret_cast<const char *>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
}

bool HaveTcpdump()
{
    for (const char *dir : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin", "/usr/local/sbin"}) {
        if (access((std::string(dir) + "/tcpdump").c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Tcpdump(const std::string &Path, const std::vector<std::string> &Extra)
{
    std::vector<std::string> lines;
    int pipes[2];
    if (pipe(pipes) != 0) {
        return lines;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipes[1], STDOUT_FILENO);
        dup2(pipes[1], STDERR_FILENO);
        close(pipes[0]);
        close(pipes[1]);
        // A fixed time zone, so that the time stamps read the same anywhere.
        setenv("TZ", "UTC", 1);
        std::vector<std::string> words = {"tcpdump", "-vv", "-n", "-e", "-tt", "-S"};
        words.insert(words.end(), Extra.begin(), Extra.end());
        words.push_back("-r");
        words.push_back(Path);
        std::vector<char *> arguments;
        for (auto &word : words) {
            arguments.push_back(word.data());
        }
        arguments.push_back(nullptr);
        execvp("tcpdump", arguments.data());
        _exit(127);
    }
    close(pipes[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(pipes[0], chunk, sizeof(chunk))) > 0) {
        text.append(chunk, static_cast<size_t>(got));
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string TcpdumpText(const std::vector<std::vector<uint8_t>> &Frames)
{
    char folder[] = "/tmp/kep-tcpdump-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return std::string();
    }
    const std::string path = std::string(folder) + "/frames.pcap";
    WritePcap(path, Frames);
    std::string shown;
    for (const std::string &line : Tcpdump(path)) {
        shown += line + "\n";
    }
    unlink(path.c_str());
    rmdir(folder);
    return shown;
}

size_t CountOf(const std::string &Text, const std::string &Word)
{
    size_t n = 0;
    for (size_t at = Text.find(Word); at != std::string::npos; at = Text.find(Word, at + 1)) {
        n++;
    }
    return n;
}

std::vector<std::pair<unsigned long, unsigned long>> TcpSequenceRanges(const std::string &Text)
{
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    for (size_t at = Text.find("seq "); at != std::string::npos; at = Text.find("seq ", at + 1)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(Text.c_str() + at, "seq %lu:%lu,", &from, &to) == 2) {
            ranges.emplace_back(from, to);
        }
    }
    return ranges;
}

// Shared helpers of the test-packet tests.
#include "packet_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {
uint64_t g_state = 0;
constexpr uint64_t kMask = (1ull << 48) - 1;

uint32_t Next(void)
{
    g_state = (g_state * 0x5DEECE66Dull + 0xBull) & kMask;
    return static_cast<uint32_t>(g_state >> 15) & 0x7FFFFFFFu;
}

void Put32(std::ofstream &Out, uint32_t Value) { Out.write(reinterpret_cast<const char *>(&Value), 4); }
void Put16(std::ofstream &Out, uint16_t Value) { Out.write(reinterpret_cast<const char *>(&Value), 2); }
} // namespace

PacketNode::PacketNode() : Node(std::make_unique<BROX_ADAPTER_NODE>())
{
    static constexpr uint8_t kMac[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::memcpy(Node->MacAddress, kMac, sizeof(kMac));
    for (uint32_t i = 0; i < BROX_RANDOM_PERMUTATION_SIZE; i++) {
        Node->RandomPermutation[i] = static_cast<uint8_t>(255 - i);
    }
    (void)_BroxAllocatePacketHeaderList(Node.get());
}

PacketNode::~PacketNode() { _BroxFreePacketHeaderList(Node.get()); }

SeededRandom::SeededRandom(uint64_t Seed)
{
    g_state = Seed & kMask;
    _BroxSetRandomSourceForTest(Next);
}

SeededRandom::~SeededRandom() { _BroxSetRandomSourceForTest(nullptr); }

BROX_TXRX_PARAMETERS MakeParameters(uint32_t Type, uint32_t Pattern, uint32_t Size)
{
    BROX_TXRX_PARAMETERS parameters{};
    parameters.PacketFormat = 0xFF000000ull | (static_cast<uint64_t>(Type) << 16) | Pattern;
    parameters.PacketSize = Size;
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    return parameters;
}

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

namespace {
// The test program's scratch folder, removed when the program ends.
struct ScratchFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("kep_packets_" + std::to_string(getpid()));
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};
ScratchFolder g_scratch;
} // namespace

std::string ScratchFile(const std::string &Name)
{
    std::filesystem::create_directories(g_scratch.Path);
    return (g_scratch.Path / Name).string();
}

std::vector<std::string> FrameTexts(const std::vector<std::string> &Lines)
{
    std::vector<std::string> frames;
    for (const auto &line : Lines) {
        if (line.rfind("reading from file", 0) == 0) {
            continue;
        }
        // A frame's first line starts with its time stamp, seconds.micros.
        const size_t dot = line.find('.');
        const bool stamp = dot != std::string::npos && dot > 0 && line.size() > dot + 7 && line[dot + 7] == ' ' &&
                           line.find_first_not_of("0123456789") == dot &&
                           line.find_first_not_of("0123456789", dot + 1) == dot + 7;
        if (stamp) {
            frames.push_back(line);
        } else if (!frames.empty()) {
            frames.back() += "\n" + line;
        }
    }
    return frames;
}

std::vector<std::string> DissectedTexts(const std::string &FileName, const std::vector<std::vector<uint8_t>> &Frames)
{
    const std::string path = ScratchFile(FileName);
    WritePcap(path, Frames);
    return FrameTexts(Tcpdump(path));
}

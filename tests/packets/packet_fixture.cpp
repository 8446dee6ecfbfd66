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

} // namespace

AdapterPacketNode::AdapterPacketNode(uint32_t Mode, KEP_STATUS (*Store)(KEP_ADAPTER_HANDLE Handle, char *Context))
{
    Adapter.Record()->ApiState.OffloadMode = Mode;
    Adapter.Table().UpdatePacketContextInfo = Store;
    Node.get()->AdapterHandle = Adapter.Handle();
}

KEP_PACKET_CONTEXT AdapterPacketNode::Context() const
{
    KEP_PACKET_CONTEXT context{};
    std::memcpy(&context, Adapter.Record()->PacketContext, sizeof(context));
    return context;
}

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

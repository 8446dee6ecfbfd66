// The packet recognisers' fuzz corpus: its seeds are frames the builder
// makes (this test checks each seed file against the builder and, with
// KEP_WRITE_PACKET_PARSE_CORPUS=1 in the environment, writes them); every
// file of the corpus, seed or past find, and every prefix and many
// one-byte changes of the seeds go through the fuzz target's driver, which
// stops the process on a broken rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "packet_fixture.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/packet_parse_inputs.cpp"

namespace {
struct Seed {
    const char *Name;
    uint32_t Type;
    uint32_t Size;
};

constexpr Seed kSeeds[] = {
    {"seed_ipv4_tcp.bin", BROX_PACKET_IPV4_TCP, 80},   {"seed_ipv6_udp.bin", BROX_PACKET_IPV6_UDP, 90},
    {"seed_ipv4_sctp.bin", BROX_PACKET_IPV4_SCTP, 90}, {"seed_snap_tcp.bin", BROX_PACKET_SNAP_IPV4_TCP, 80},
    {"seed_nvgre_tcp.bin", BROX_PACKET_NVGRE_TCP, 120}, {"seed_vxlan_udp.bin", BROX_PACKET_VXLAN_UDP, 130},
    {"seed_ptp.bin", BROX_PACKET_PTP, 64},             {"seed_fcoe.bin", BROX_PACKET_FCOE_64, 64},
    {"seed_sia_tcp.bin", BROX_PACKET_SIA_TCP, 90},     {"seed_ctsl2_udp.bin", BROX_PACKET_CTSL2_UDP, 90},
    {"seed_sia_sctp.bin", BROX_PACKET_SIA_SCTP, 90},
};

std::vector<uint8_t> BuildSeed(const Seed &S)
{
    SeededRandom random(S.Type);
    PacketNode node;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(S.Type, 0, S.Size);
    std::vector<uint8_t> frame(4096, 0);
    frame.resize(BroxBuildTestPacket(node.get(), &parameters, nullptr, 0, nullptr, frame.data()));
    return frame;
}

std::filesystem::path CorpusDir()
{
    return std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" / "corpus" / "packet_parse";
}

TEST(PacketParseCorpus, SeedsAreTheBuildersFrames)
{
    const char *write = std::getenv("KEP_WRITE_PACKET_PARSE_CORPUS");
    for (const Seed &seed : kSeeds) {
        const auto frame = BuildSeed(seed);
        ASSERT_FALSE(frame.empty()) << seed.Name;
        const auto path = CorpusDir() / seed.Name;
        if (write != nullptr && std::string(write) == "1") {
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(frame.data()),
                                                        static_cast<std::streamsize>(frame.size()));
        }
        EXPECT_EQ(frame, corpusfiles::ReadFile(path)) << seed.Name;
    }
}

TEST(PacketParseCorpus, EveryFileAndMutationKeepsTheRules)
{
    for (const auto &path : corpusfiles::CorpusFiles("packet_parse")) {
        const auto bytes = corpusfiles::ReadFile(path);
        BroxExercisePacketParseInput(bytes.data(), bytes.size());
    }
    for (const Seed &seed : kSeeds) {
        const auto frame = BuildSeed(seed);
        for (size_t length = 0; length <= frame.size(); length++) {
            BroxExercisePacketParseInput(frame.data(), length);
        }
        for (size_t at = 0; at < frame.size() && at < 80; at++) {
            for (uint8_t value : {0x00, 0x05, 0x06, 0x11, 0x2F, 0x3B, 0x84, 0xFF}) {
                auto changed = frame;
                changed[at] = value;
                BroxExercisePacketParseInput(changed.data(), changed.size());
            }
        }
    }
}
} // namespace

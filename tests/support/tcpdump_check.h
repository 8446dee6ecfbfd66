// Frames read back by an independent dissector: a pcap file of frames
// and tcpdump's reading of it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Writes the frames to a pcap file (link type Ethernet).
void WritePcap(const std::string &Path, const std::vector<std::vector<uint8_t>> &Frames);
// True when tcpdump can be run.
bool HaveTcpdump();
// Ends the current test when tcpdump cannot be run: skipped, or failed when
// KEP_REQUIRE_TCPDUMP is set (as in CI, which installs it), so that a run
// meant to dissect never passes without the dissector.
#define KEP_SKIP_WITHOUT_TCPDUMP(What)                                                   \
    do {                                                                                 \
        if (!HaveTcpdump()) {                                                            \
            if (std::getenv("KEP_REQUIRE_TCPDUMP") != nullptr) {                         \
                FAIL() << "tcpdump is missing (install the Debian package tcpdump)";     \
            }                                                                            \
            GTEST_SKIP() << "tcpdump is not installed: " << (What);                      \
        }                                                                                \
    } while (false)
// tcpdump -vv -n -e -r Path (with link-level headers, absolute sequence
// numbers and time stamps):
// its output, one string per line.
// Extra options go in front of -r (e.g. "-T", "vxlan").
std::vector<std::string> Tcpdump(const std::string &Path, const std::vector<std::string> &Extra = {});
// The frames written to a pcap file in a fresh folder under /tmp and read by
// tcpdump (no extra options): its output, a line each; the files are removed.
std::string TcpdumpText(const std::vector<std::vector<uint8_t>> &Frames);
// How often Word stands in Text.
size_t CountOf(const std::string &Text, const std::string &Word);
// The TCP sequence ranges of tcpdump's text ("seq A:B,"), in order.
std::vector<std::pair<unsigned long, unsigned long>> TcpSequenceRanges(const std::string &Text);

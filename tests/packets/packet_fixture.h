// Shared helpers of the test-packet tests: an adapter node with its header
// list (no adapter behind it, or a test adapter that keeps the packet
// context), a seeded random source, and the pcap file that tcpdump reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "broxpacket.h"
#include "broxpacket_list.h"
#include "keppacketcontext.h"
#include "tcpdump_check.h"
#include "test_adapter.h"

struct PacketNode {
    std::unique_ptr<BROX_ADAPTER_NODE> Node;
    PacketNode();
    ~PacketNode();
    BROX_ADAPTER_NODE *get() { return Node.get(); }
    BROX_PACKET_HEADER_LIST *list() { return Node->PacketHeaders; }
};

// A node on a test adapter in the given offload mode whose packet-context
// slot is Store; Context() is the record the adapter holds, as stored.
struct AdapterPacketNode {
    TestAdapter Adapter;
    PacketNode Node;
    AdapterPacketNode(uint32_t Mode, KEP_STATUS (*Store)(KEP_ADAPTER_HANDLE Handle, char *Context));
    KEP_PACKET_CONTEXT Context() const;
};

// The 48-bit generator of the access layer from a given state, installed
// in front of _BroxRandom for the life of the object.
struct SeededRandom {
    explicit SeededRandom(uint64_t Seed);
    ~SeededRandom();
};

// Parameters with the given packet type and pattern, PacketSize Size.
BROX_TXRX_PARAMETERS MakeParameters(uint32_t Type, uint32_t Pattern, uint32_t Size);

// A scratch file name below the test's own temporary folder.
std::string ScratchFile(const std::string &Name);
// The lines of tcpdump's output that belong to each frame (a frame's first
// line starts with its time stamp).
std::vector<std::string> FrameTexts(const std::vector<std::string> &Lines);
// The frames written to a scratch pcap file of that name and dissected by
// tcpdump: one text per frame.
std::vector<std::string> DissectedTexts(const std::string &FileName, const std::vector<std::vector<uint8_t>> &Frames);

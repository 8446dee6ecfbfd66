// The five-tuple queue filters of the 1g and 10g ports: each family reads
// its filter registers into these records; a received IPv4 frame whose
// protocol, addresses and ports a filter holds (the fields the filter
// compares) goes to that filter's queue. Of several matching filters the
// most specific wins: the one comparing the most address and port fields,
// then the one that compares the protocol, then the higher priority, then
// the lower index. The fault switches tuple_no_match (no filter matches)
// and tuple_queue_wrong (the frame goes to the queue after the filter's)
// break it.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

struct SimFwTupleFilter {
    bool on = false;
    uint8_t protocol = 0;   // the IPv4 protocol number
    uint32_t source = 0;    // addresses as the frame carries them, first byte highest
    uint32_t destination = 0;
    uint16_t sourcePort = 0;
    uint16_t destinationPort = 0;
    bool compareProtocol = false;
    bool compareSource = false;
    bool compareDestination = false;
    bool compareSourcePort = false;
    bool compareDestinationPort = false;
    uint32_t priority = 0;
    uint32_t queue = 0;
};

struct SimFwTupleSteering {
    bool steers = false;
    uint32_t queue = 0;
};

// The queue of the best matching filter, taken modulo QueueCount.
SimFwTupleSteering SimFwTupleSteer(const SimDevice *device, const std::vector<SimFwTupleFilter> &filters,
                                   const std::vector<uint8_t> &frame, uint32_t queueCount);

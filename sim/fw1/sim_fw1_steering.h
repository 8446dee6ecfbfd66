// Receive steering of the simulated 1-gigabit controller: with its receive
// pools on, a frame goes to the queue of the pool whose receive address
// matches its destination (the next pool's under pool_steer_wrong); with
// its traffic classes on (DCE mode), a tagged frame goes to the first queue
// of its priority's class (queue 0 under dce_class_wrong); the EtherType
// queue filters; the address filter; and the stuck-queue fault switch.
#pragma once

#include <cstdint>
#include <vector>

struct SimFw1;

// The queue the frame's class or destination selects, or SIM_FW1_QUEUES
// when classes and pools are off or no valid receive address matches (the
// first enabled queue then takes it).
uint32_t SimFw1SteeredQueue(SimFw1 *fw, const std::vector<uint8_t> &frame);

// The EtherType queue filters (0x5CB0 + 4 x n, eight of them): the first
// one that is on (bit 26) and holds the frame's EtherType (bits 0-15; the
// one behind a VLAN tag)
// steers it to its queue (bits 16-19) when bit 31 asks for one, and an
// advanced write-back reports the match in its first word (bit 15, the
// filter's index in bits 4-6).
struct SimFw1EthertypeMatch {
    bool steers;
    uint32_t queue;
    uint32_t firstWordBits;
};
SimFw1EthertypeMatch SimFw1MatchEthertypeFilter(SimFw1 *fw, const std::vector<uint8_t> &frame);

// The five-tuple queue filters (protocol 0x59E0, port 0x5A80 and control
// 0x5AA0 + 4 x n, eight of them; sim_fw_tuple.h): a filter is on while any
// of its control bits 0-18 is set; it compares the IPv4 protocol (bits
// 0-7) unless bit 28 is set and the destination port (bits 0-15, in
// network order) unless port bit 17 is set; its priority is port bits
// 29-31, its queue protocol bits 16-18. The queue of the matching filter,
// or SIM_FW1_QUEUES.
uint32_t SimFw1TupleQueue(SimFw1 *fw, const std::vector<uint8_t> &frame);

// True when the receiver's address filter takes the frame: a valid
// receive address entry holds its destination, or the promiscuous or
// broadcast bit of RCTL for its kind of destination is on (the fault
// switches rx_filter_open and rx_promisc_off break it).
bool SimFw1AddressFilterPasses(SimFw1 *fw, const std::vector<uint8_t> &frame);

// True for the queue that the fault switch rx_queue_stuck names: it takes
// no frame, as if its descriptors were never returned.
bool SimFw1QueueStuck(SimFw1 *fw, uint32_t queue);

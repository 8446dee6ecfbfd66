// The 10-gigabit shared code's MAC types, one per MAC generation and its
// virtual function. Plain data with no dependency on the access layer, so
// the device-ID table (and the simulated host that builds its adapters from
// it) can name them.
#pragma once

#include <cstdint>

enum tesk_mac_type : uint32_t {
    tesk_mac_unknown = 0,
    tesk_mac_J21 = 1,
    tesk_mac_J23 = 2,
    tesk_mac_J23_vf = 3,
    tesk_mac_J46 = 4,
    tesk_mac_J46_vf = 5,
    tesk_mac_J47 = 6,
    tesk_mac_J47EM_x = 7,
    tesk_mac_J47EM_a = 8,
    tesk_mac_J47_vf = 9,
    tesk_mac_J47EM_x_vf = 10,
    tesk_mac_J47EM_a_vf = 11,
    tesk_mac_J63 = 12,
    tesk_mac_J63_vf = 13,
    // One past the last MAC type.
    tesk_num_macs = 14,
};

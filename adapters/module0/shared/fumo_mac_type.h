// The 1-gigabit shared code's MAC types, one per chip or chip revision.
// Plain constants with no dependency on the access layer, so that the
// device-ID table (and the simulated host that builds adapters from it) can
// name them.
#pragma once

#include <cstdint>

// ---- MAC types ----------------------------------------------------------------------
// Chosen from the PCI device ID by fumo_set_mac_type. Compared numerically:
// below fumo_Q19 the oldest register layout, fumo_Q60..fumo_Q74 the server
// family, fumo_Q70 and above the integrated-NVM and later controllers.

enum fumo_mac_type : uint32_t {
    fumo_undefined = 0,
    fumo_Q17 = 1,            // the oldest MAC
    fumo_Q19 = 2,
    fumo_Q30 = 3,
    fumo_Q13 = 4,            // Q13 generation, 4..8; 6 and 8 the later revisions
    fumo_Q31 = 5,
    fumo_Q31_rev2 = 6,
    fumo_Q32 = 7,
    fumo_Q32_rev2 = 8,
    fumo_Q16 = 9,            // Q16 generation, 9..12
    fumo_Q16_rev2 = 10,
    fumo_Q33 = 11,
    fumo_Q33_rev2 = 12,
    fumo_Q36 = 13,           // Q36 generation, 13..17
    fumo_Q36_sibling = 14,
    fumo_Q38 = 15,
    fumo_Q39 = 16,
    fumo_Q39_sibling = 17,
    fumo_Q66lan = 18,        // server chipset LAN
    fumo_rux8lan = 19,       // LAN-on-motherboard chipsets, 19..30
    fumo_rux9lan = 20,
    fumo_rux10lan = 21,
    fumo_voglan = 22,
    fumo_vog2lan = 23,
    fumo_vog_dro = 24,
    fumo_vog_kaw = 25,
    fumo_vog_26 = 26,        // the later VOG generations, 26..30
    fumo_vog_27 = 27,
    fumo_vog_28 = 28,
    fumo_vog_29 = 29,
    fumo_vog_30 = 30,
    fumo_Q60 = 31,           // server family, 31..35
    fumo_Q61 = 32,
    fumo_Q64 = 33,
    fumo_Q73 = 34,
    fumo_Q74 = 35,
    fumo_Q70 = 36,           // integrated NVM
    fumo_Q70_flashless = 37,
    fumo_Q71 = 38,           // 2.5 gigabit
    fumo_Q61_vf = 39,        // virtual functions
    fumo_Q73_vf = 40,
    fumo_num_macs            // one past the last MAC type
};

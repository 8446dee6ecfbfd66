// The cable testers (TDR) of the maker's own 1-gigabit PHYs, by identifier:
// the 88EC022 (page 5 registers 23 and 16 to 19), the Ath (registers 22 and
// 28, a pair a test), the LSI (standby through registers 18 and 26, the test
// in register 30, the analysis words in register 31) and the LSI's later
// form (the test and its results behind the indirect pair 16/17). Each
// reads the port's described cable (sim_phy_tdr.h) and finishes at once;
// `tdr_stuck` keeps a test running, `tdr_invalid` forces the tester's
// invalid answer (`analysis`: the LSI's analysis words say invalid; `busy`:
// the later LSI form's pairs are busy; `standby`: the LSI never enters
// standby; the Q67's pairs all answer status 3). The Q67's tester (page 5
// registers 16 to 19, the PHY's registers 0xB0 to 0xB3) runs while bit 15
// of its control register reads set; once done that register reads pair
// A's word and the next three pairs B to D (bits 14:13 the status, the low
// byte the distance count, as the m88's older tester). A write that starts a test makes the control register (the
// LSI's 30, the Ath's 22, the 88EC022's page 5 register 23, the Q67's
// page 5 register 16) and the results
// the tester's until the next other write of it, which goes to the PHY as
// ever (a debug port, a page select). A PHY soft reset or an
// autonegotiation restart (register 0 bits 15 and 9, as every adapter reset
// writes them) stops a test and leaves standby.
#pragma once

#include <cstdint>

#include "sim_device.h"

enum SimFw1TdrKind : uint8_t {
    SIM_FW1_TDR_NONE = 0,
    SIM_FW1_TDR_EC022,
    SIM_FW1_TDR_ATH,
    SIM_FW1_TDR_LSI,
    SIM_FW1_TDR_LSI_EX,
    SIM_FW1_TDR_Q67,
};

#define SIM_FW1_TDR_PAIRS 4u

struct SimFw1PhyTdr {
    SimFw1TdrKind kind = SIM_FW1_TDR_NONE;
    bool standby = false;        // the LSI's standby request (register 18 bit 2)
    bool owned = false;          // the control register and results are the tester's (a test started)
    uint16_t control = 0;        // the test's control register as it reads
    uint16_t indirect = 0;       // the later LSI's indirect address (register 16)
    uint16_t codes = 0;          // the later LSI's termination codes
    uint16_t words[SIM_FW1_TDR_PAIRS] = {};  // per pair: the analysis word, status or meters
    uint16_t athWord = 0;        // the Ath's status register (28)
    uint32_t nextAnalysis = SIM_FW1_TDR_PAIRS;  // the LSI's next analysis word; all read
};

// The tester a PHY of that identifier carries (revision bits aside).
SimFw1TdrKind SimFw1PhyTdrKind(uint32_t PhyId);

// A write of the PHY's register on that page: true when the tester took it
// (the register is its own), false when the PHY stores it as ever.
bool SimFw1PhyTdrWrite(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, uint16_t Value);
// A read: Value comes in as the PHY stores the register; true with the
// tester's value, false when the register is not its own.
bool SimFw1PhyTdrRead(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, uint16_t *Value);

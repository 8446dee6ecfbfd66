// A simulated host of 1-gigabit copper ports whose PHYs are the maker's KYT
// PHYs, its LOM PHYs (on the LOM chipsets, whose road reaches page 0 of the
// PHY at address 2, where registers 16 and 17 are the PHY's indirect window)
// and a 0x004D PHY; the IEEE fixture's helpers read their registers and
// write logs.
#pragma once

#include <utility>
#include <vector>

#include "ieee.h"
#include "ieee_fixture.h"

enum IeeePhyPort : uint8_t {
    kPhyKyt3 = 0x50,     // server-family port, KYT 3 PHY 0x04B10060
    kPhyKyt = 0x51,      // server-family port, first-generation KYT PHY 0x04B10030
    kPhyLom1 = 0x52,     // LOM chipset, LOM PHY 0x04B10200
    kPhyLom2 = 0x53,     // LOM chipset, LOM PHY 0x04B10300
    kPhyLom3 = 0x54,     // LOM chipset, LOM PHY 0x04B10400
    kPhyLom4 = 0x55,     // LOM chipset, LOM PHY 0x04B10210
    kPhyLom5 = 0x56,     // LOM chipset, LOM PHY 0x04B10410
    kPhy004D = 0x57,     // server-family port, PHY 0x004DD061
    kPhy004DOther = 0x58, // server-family port, PHY 0x004D5061
    kPhy004DReadFails = 0x59,   // PHY 0x004DD061 whose register 16 cannot be reached
    kPhy004DWriteFails = 0x5A,  // PHY 0x004DD061 whose register 29 cannot be reached
    kPhy67C9 = 0x5B,            // server-family port, PHY 0x67C90010
    kPhyStrevan = 0x5C,         // server-family port, Strevan PHY 0x04B10100
};

class IeeePhyTest : public IeeeTest {
protected:
    void SetUp() override;
    // The window register behind the LOM PHY's registers 16/17 and the
    // register behind a 0x004D PHY's selector (register 29/30).
    static uint16_t WindowRegister(uint8_t Port, uint32_t Address);
};

// The (register, value) writes of a PHY log, a record zeroed but for its
// test number, sequences joined, and a PHY register written through the node.
using WriteList = std::vector<std::pair<uint32_t, uint16_t>>;
IEEE_TEST_RECORD IeeeRecordOf(uint32_t Test);
WriteList operator+(WriteList Left, const WriteList &Right);
void IeeePut(BROX_ADAPTER_NODE *Node, uint32_t Register, uint16_t Value);

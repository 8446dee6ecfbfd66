// A simulated host whose copper ports carry a described cable: an older
// m88 port (MAC id 30), a later m88 port (MAC id 69), a J63 port, a port
// with the ZAV PHY (MAC id 50), one with a Nistrum PHY (MAC id 20) and ports
// of the 88EC022, Ath, LSI and Q67 PHYs, opened
// by the diagnostics library with the test flags, so that their cable tests
// can be checked against the cable that was plugged in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "broxapi.h"
#include "sim_device.h"
#include "sim_os_session.h"

// The test openings of the diagnostics library.
inline constexpr uint32_t kCableTestFlags = 0xFF000000u;

// The ports of the host, by bus.
enum CablePort : uint8_t {
    kPortM88Older = 0x30,  // Q38, MAC id 30: slots 44 (m88) and 82 (connection test)
    kPortM88Later = 0x31,  // Q74, MAC id 69: slots 44 (m88, page 7) and 82 (TDR test)
    kPortJ63 = 0x32,       // J63: slot 44
    kPortQ61 = 0x33,       // Q61, MAC id 64: no cable slots
    kPortZav = 0x34,       // Rux8, MAC id 50, ZAV PHY (type 7): slots 44 and 82 of the ZAV
    kPortNistrum = 0x35,   // Q36, MAC id 20, KYT PHY (type 4): slots 44 (Nistrum) and 82 (TDR test)
    kPortEc022 = 0x36,     // Q39, MAC id 31, 88EC022 (PHY type 8): slots 44 and 82 (TDR test)
    kPortAth = 0x37,       // MAC id 54, Ath (PHY type 9)
    kPortLsi = 0x38,       // MAC id 53, LSI (PHY type 10)
    kPortLsiLater = 0x39,  // MAC id 55, LSI (PHY type 11)
    kPortLsiEx = 0x3A,     // MAC id 58, the LSI's indirect form (PHY type 12)
    kPortLsiQ64 = 0x3B,    // Q64, MAC id 66, LSI (PHY type 13)
    kPortQ67 = 0x3C,       // Q66lan, MAC id 40, Q67 (PHY type 5)
};

// A described cable and what a cable test reports of it.
struct CablePairResult {
    uint32_t Status;
    uint32_t Distance;  // checked for faulty pairs only
};
struct CableCase {
    const char *Cable;
    uint32_t Quality;
    uint32_t WorstFault;
    uint32_t WorstDistance;
    uint32_t FaultyPairs;
    CablePairResult Pairs[BROX_CABLE_PAIRS];
};
// Whether a measured distance lies within Resolution meters of the cable's.
bool CableNear(uint32_t Expected, uint32_t Measured, uint32_t Resolution);
// Checks a cable test's quality and details against the case: the
// distances within Resolution, a good cable's details cleared.
void ExpectCableReport(const CableCase &Cable, uint32_t Quality, const BROX_CABLE_QUALITY &Details,
                       uint32_t Resolution);
// The lines of a text file (none when it cannot be read).
std::vector<std::string> FileLines(const std::string &Path);

class CableTdrTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }
    // Starts a host whose ports all carry the cable (a `cable` value) and
    // lists its adapters; Faults goes into a [faults] section.
    ::testing::AssertionResult Start(const std::string &Cable, const std::string &Faults = std::string());
    // Starts a host of that description and lists its adapters.
    ::testing::AssertionResult StartHost(const std::string &HostText);
    // The same with the one port only (a cheaper host for a long table).
    ::testing::AssertionResult StartPort(uint8_t Port, const std::string &Cable,
                                         const std::string &Faults = std::string());
    void Stop();
    // Opens the port with the flags; null (and a failure) when the open fails.
    BROX_ADAPTER_NODE *Open(uint8_t Port, uint32_t Flags = kCableTestFlags);
    // The simulated device of a port.
    static SimDevice *Device(uint8_t Port);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
    bool started_ = false;
};

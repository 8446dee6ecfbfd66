// A simulated host whose copper ports carry a described cable: an older
// m88 port (MAC id 30), a later m88 port (MAC id 69), a J63 port and ports
// of the 88EC022, Ath and LSI PHYs, opened
// by the diagnostics library with the test flags, so that their cable tests
// can be checked against the cable that was plugged in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
    kPortEc022 = 0x34,     // Q39, MAC id 31, 88EC022 (PHY type 8): slots 44 and 82 (TDR test)
    kPortAth = 0x35,       // MAC id 54, Ath (PHY type 9)
    kPortLsi = 0x36,       // MAC id 53, LSI (PHY type 10)
    kPortLsiLater = 0x37,  // MAC id 55, LSI (PHY type 11)
    kPortLsiEx = 0x38,     // MAC id 58, the LSI's indirect form (PHY type 12)
    kPortLsiQ64 = 0x39,    // Q64, MAC id 66, LSI (PHY type 13)
};

class CableTdrTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }
    // Starts a host whose ports all carry the cable (a `cable` value) and
    // lists its adapters; Faults goes into a [faults] section.
    ::testing::AssertionResult Start(const std::string &Cable, const std::string &Faults = std::string());
    void Stop();
    // Opens the port with the flags; null (and a failure) when the open fails.
    BROX_ADAPTER_NODE *Open(uint8_t Port, uint32_t Flags = kCableTestFlags);
    // The simulated device of a port.
    static SimDevice *Device(uint8_t Port);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
    bool started_ = false;
};

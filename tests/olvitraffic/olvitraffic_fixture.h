// A simulated host with 1-gigabit adapters of the MAC generations the
// traffic tests tell apart, listed and opened by the diagnostics library
// on the virtual clock; fault switches per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "broxapi.h"
#include "sim_os_session.h"

// The test openings of the diagnostics library.
inline constexpr uint32_t kTrafficTestFlags = 0xFF000000u;

struct OlviTrafficAdapter {
    const char *Name;  // the host section's name (fault switches address it)
    uint32_t FumoMac;  // the shared code's MAC type, which gives the device ID
    uint8_t Bus;
    uint64_t MacId;    // the module's MAC id
    uint16_t DeviceId = 0;  // a device ID of its own, else the MAC type's first
};

class OlviTrafficTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts the host with the given [faults] lines; Plugged: each port
    // holds a loopback plug.
    void Start(const std::string &Faults = std::string(), bool Plugged = false);
    // The same with the host's adapters named.
    void StartWith(std::initializer_list<const OlviTrafficAdapter *> Adapters, const std::string &Faults,
                   bool Plugged = false);
    // The adapter's node opened for the tests; null (and a failure) when not.
    BROX_ADAPTER_NODE *Open(const OlviTrafficAdapter &Adapter);
    // Runs a test through the library's single test entry.
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t TestId, void *Parameters = nullptr, char *Text = nullptr);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

// The adapters of the host.
extern const OlviTrafficAdapter kOlviQ36;   // MAC id 20, copper
extern const OlviTrafficAdapter kOlviQ61;   // MAC id 64, copper
extern const OlviTrafficAdapter kOlviLom;   // MAC id 53
extern const OlviTrafficAdapter kOlviQ70;   // MAC id 70
extern const OlviTrafficAdapter kOlviQ71;   // MAC id 72

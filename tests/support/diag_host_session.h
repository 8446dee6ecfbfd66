// A simulated host started from its text together with the diagnostics
// library's adapter list of it: the start and the release that the fixtures
// opening ports of their own hosts share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "broxapi.h"
#include "sim_os_session.h"

class DiagHostSession {
public:
    // Starts the host, resets the library's state and lists the supported
    // adapters.
    ::testing::AssertionResult Start(const std::string &HostText);
    // Frees the list, resets the library's state and removes the host.
    void Stop();
    // Opens the listed port of the bus with the test flags (null and a
    // failure when it cannot).
    BROX_ADAPTER_NODE *Open(uint8_t Bus);

private:
    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

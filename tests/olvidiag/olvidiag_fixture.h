// A simulated host with one 1-gigabit adapter of a chosen device ID, medium
// and fault switches, opened by the diagnostics library for its tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "broxapi.h"
#include "sim_os_session.h"

// One case of a test: the device, one fault switch ("<switch> = <value>",
// or empty), the status the test must answer and a line it must print (or
// null), further adapter keys.
struct OlviDiagCase {
    const char *Name;
    uint16_t DeviceId;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Message = nullptr;
    const char *Keys = "";
};
void PrintTo(const OlviDiagCase &Case, std::ostream *Out);

class OlviDiagTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts the host with the adapter and opens it for the test resources;
    // null (and a failure) when it cannot be opened.
    BROX_ADAPTER_NODE *Start(uint16_t DeviceId, const std::string &AdapterKeys = std::string(),
                             const std::string &Faults = std::string());
    // Opens another listed adapter of the started host (function 0 of the
    // bus) for the test resources; null (and a failure) when it cannot.
    BROX_ADAPTER_NODE *OpenListed(uint8_t Bus);
    // The test of an id through the library's dispatcher.
    KEP_STATUS Run(uint64_t TestId);
    // Start with one fault switch of the adapter ("<switch> = <value>", or empty).
    BROX_ADAPTER_NODE *StartWithFault(uint16_t DeviceId, const char *Keys, const char *Fault);
    // Runs the test of the id and checks its status and, when Message is
    // given, that the test printed it.
    void RunExpecting(uint64_t TestId, KEP_STATUS Expected, const char *Message);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
    BROX_ADAPTER_NODE *node_ = nullptr;
    bool started_ = false;
};

// The adapter's section name in fault switches ("olvi.<switch> = ...").
inline constexpr char kOlviDiagAdapter[] = "olvi";

// A simulated host of one 100-gigabit adapter of each MAC type, listed by
// the diagnostics library and opened for its tests, whose tests then run
// through the library's test entry; fault switches per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "broxapi.h"
#include "sim_device.h"
#include "sim_os_session.h"

// The 100-gigabit adapters, one a MAC type.
struct SivoPort {
    const char *Name;
    uint8_t Bus;
    uint64_t MacType;
};
extern const SivoPort kSivoW26;   // MAC type 0x70001
extern const SivoPort kSivoW26B;  // MAC type 0x70002, the second W26 generation
extern const SivoPort kSivoW27;   // MAC type 0x70003
extern const SivoPort *const kSivoPorts[3];

class SivoDiagTest : public ::testing::Test {
protected:
    void TearDown() override;
    // The host with the given [faults] lines, its adapters listed.
    void Start(const std::string &Faults = std::string());
    // The port's node, opened for the diagnostics' tests without the
    // transmit and receive set-up (the firmware's switch configuration that
    // it needs is not emulated): the node keeps the test flags.
    BROX_ADAPTER_NODE *Open(const SivoPort &Port, uint32_t Flags = 0xFF000000u);
    // The test through the library's single test entry.
    static KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t TestId);

public:
    static SimDevice *Device(const SivoPort &Port);

protected:

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

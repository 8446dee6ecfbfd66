// A simulated host of 40-gigabit adapters of each generation and group the
// family's diagnostics tell apart, listed and opened by the diagnostics
// library on the virtual clock; fault switches of the host description
// are given per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "broxapi.h"
#include "sim_os_session.h"

// The test openings of the diagnostics library.
inline constexpr uint32_t kDorvTestFlags = 0xFF000000u;

// One adapter of the host.
struct DorvDiagAdapter {
    const char *Name;  // its section's name (and fault prefix)
    uint8_t Bus;
    const char *Device;
    const char *Lines;  // further lines of its section (its PHY)
};
inline constexpr DorvDiagAdapter kDorvGen1 = {"dorv0", 0x18, "0x1572", ""};
// The 25-gigabit board's QEB PHY, whose identifier's first word is 0x002B.
inline constexpr DorvDiagAdapter kDorv25G = {"dorv25", 0x19, "0x158B",
                                             "external_phy = qeb\nphy_firmware = 0x0312\nphy_id = 0x002B0000\n"};
inline constexpr DorvDiagAdapter kDorvGen2 = {"dorvg2", 0x1A, "0x37D2", "external_phy = mdio\n"};
// The quad-port 10GBASE-T board's Tamsker PHY, in the state its loopbacks
// look for.
inline constexpr DorvDiagAdapter kDorvBaseT = {
    "dorvt", 0x1B, "0x1589",
    "module_identifier = 0x0D\nexternal_phy = mdio\nphy_registers = 4.0xE812=0x3310, 7.0x0001=0x0024\n"};
inline constexpr DorvDiagAdapter kDorvAdapters[] = {kDorvGen1, kDorv25G, kDorvGen2, kDorvBaseT};

class DorvDiagTest : public ::testing::Test {
protected:
    // The host with the given [faults] lines ("dorv0.loopback_drop = 1\n"),
    // and Lines in place of the further lines of the adapter named Adapter.
    void Start(const std::string &Faults = std::string(), const char *Adapter = "",
               const std::string &Lines = std::string());
    void TearDown() override;
    // The listed node of the adapter, opened with the test flags.
    BROX_ADAPTER_NODE *Open(const DorvDiagAdapter &Adapter);
    // Runs a test through the dispatcher with a stop flag of its own.
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t TestId);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

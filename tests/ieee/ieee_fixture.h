// A simulated host with 1-gigabit copper ports whose PHYs the IEEE test
// modes drive (an m88 PHY, an m88 PHY with the MAC-side test bit) and a J63
// port and a J23 port, opened by the diagnostics library with the test
// flags; the PHY's write log shows what each test mode wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "broxapi.h"
#include "sim_device.h"
#include "sim_os_session.h"

enum IeeePort : uint8_t {
    kIeeeQ61 = 0x40,  // MAC id 64, m88 PHY 0x01410CC0
    kIeeeQ70 = 0x41,  // MAC id 70, m88 PHY 0x01410C00 (the MAC-side test bit)
    kIeeeJ63 = 0x43,
    kIeeeJ23 = 0x44,  // 10-gigabit SerDes port with the register write log
};

class IeeeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    BROX_ADAPTER_NODE *Open(uint8_t Port);
    static SimDevice *Device(uint8_t Port);
    // The PHY's page-0 register (as the PHY holds it).
    static uint16_t PhyRegister(uint8_t Port, uint32_t Register);
    // The (register, value) writes since the log was cleared, without the
    // access road's selects through register 31.
    static std::vector<std::pair<uint32_t, uint16_t>> Writes(uint8_t Port);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

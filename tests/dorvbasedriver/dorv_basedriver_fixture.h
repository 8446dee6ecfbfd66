// A 40-gigabit adapter opened in driverless mode: a simulated host whose
// native 40-gigabit driver owns the adapter (no kernel access driver of our
// own), the virtual clock, and KepInitializeAdapter with the InitFlags a test
// gives, so every firmware command and NVM request goes through the driver.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dorv_i.h"
#include "kephandle.h"
#include "sim_host_fixture.h"

class DorvBaseDriverTest : public ::testing::Test {
protected:
    // Faults: "[faults]" lines without the header ("port0.nvm_busy = 2\n");
    // Adapter: the adapter's device and NVM lines.
    void StartHost(const std::string &Faults = std::string(),
                   const std::string &Adapter = "device = 0x1572\nnvm_size = 0x800000\n");
    // The same adapter on a host where the tool's own kernel access driver
    // reaches it (the own-driver road), for comparing both roads.
    void StartOwnDriverHost(const std::string &Adapter = "device = 0x1572\nnvm_size = 0x800000\n");
    void SetUp() override { StartHost(); }
    void TearDown() override;

    KEP_STATUS Open(uint32_t InitFlags);
    void Close();
    KEP_ADAPTER_HANDLE Handle() const { return m_handle; }
    struct dorv_hw *Hw() const { return _KepDorvHw(m_handle); }
    // The Shadow RAM word of the simulated adapter's valid bank.
    uint16_t DeviceWord(uint32_t Word);
    // Opcodes the firmware received since the host started.
    uint32_t Commands(uint16_t Opcode);
    // NVM requests the driver served since the host started.
    uint64_t NvmRequests();
    // The command flags of the last NVM update the firmware wrote.
    uint8_t LastUpdateFlags();

private:
    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
};

// A 40-gigabit adapter opened through the access layer on the own-driver
// road: a simulated host with the firmware emulator behind the adapter's
// BAR0, the host's own kernel access driver loaded, the virtual clock, and
// KepInitializeAdapter with the InitFlags a test gives.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dorv_i.h"
#include "kephandle.h"
#include "sim_host_fixture.h"

class DorvModuleTest : public ::testing::Test {
protected:
    // Faults: "[faults]" lines without the header ("port0.fw_busy = 2\n").
    void StartHost(uint16_t DeviceId = 0x1572, const std::string &Faults = std::string());
    void SetUp() override;
    // The host's device ID and fault lines (the plain adapter by default).
    virtual uint16_t DeviceId() const { return 0x1572; }
    virtual std::string Faults() const { return std::string(); }
    // Further lines of the adapter's section ("external_phy = nvr\n").
    virtual std::string AdapterLines() const { return std::string(); }
    void TearDown() override;

    // Initializes the adapter with InitFlags; the handle is Handle() after.
    KEP_STATUS Open(uint32_t InitFlags);
    void Close();
    KEP_ADAPTER_HANDLE Handle() const { return m_handle; }
    KEP_ADAPTER_STRUCTURE *Record() const { return _KepDorvAdapter(m_handle); }
    struct dorv_hw *Hw() const { return _KepDorvHw(m_handle); }
    // A register of the simulated device as the firmware sees it.
    uint32_t Register(uint32_t Offset);
    void SetRegister(uint32_t Offset, uint32_t Value);
    // The host directory, for the programs run against the same host.
    const std::string &HostDirectory() const;
    // Virtual milliseconds since the host started.
    uint64_t NowMs() const;

private:
    TempSimHost *m_host = nullptr;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
};

// Test support of the device model: hand-made devices over hand-made
// adapter nodes (no host needed), and a simulated host with one adapter of
// each family on which the real device list is built and initialized.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "broxapi.h"
#include "sim_host_fixture.h"
#include "vud_device.h"

// Adapter nodes and a device list built from "SSSS:BB:DD.F" texts; the
// records own nothing of the host.
class HandMadeDevices {
public:
    HandMadeDevices();
    ~HandMadeDevices();
    // Appends a function at the location; a new device starts when Grouped
    // is false or the list is empty.
    VUD_FUNCTION *Add(const std::string &Location, uint16_t DeviceId = 0x1572, bool NewDevice = false);
    VUD_DEVICE *Device(uint32_t Index);
    VUD_FUNCTION *Function(uint32_t Device, uint32_t Index);
    VUD_LIST *List() { return &list_; }

private:
    std::vector<std::unique_ptr<BROX_ADAPTER_NODE>> nodes_;
    VUD_LIST list_;
};

// A simulated host, the OS layer up in driverless mode, fresh library state.
class DeviceHostTest : public ::testing::Test {
protected:
    explicit DeviceHostTest(std::string Description) : description_(std::move(Description)) {}
    void SetUp() override;
    void TearDown() override;
    VUD_DEVICE *Device(uint32_t Index);

    std::string description_;
    std::unique_ptr<TempSimHost> host_;
    VUD_LIST devices_ = {};
};

// One adapter per family (the 1-gigabit one has no configuration record),
// the 40-gigabit adapter with two functions.
extern const char kFamilyHost[];

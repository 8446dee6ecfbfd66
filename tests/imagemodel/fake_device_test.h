// A test fixture of one hand-made device over an in-memory adapter (see
// nvm_fake_adapter.h) of a given MAC type, its operation table filled by
// the generic filler.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "devicemodel_fixture.h"
#include "nvm_fake_adapter.h"
#include "vud_gen_device.h"
#include "../vud/vud_test_support.h"

class FakeDeviceTest : public ::testing::Test {
protected:
    explicit FakeDeviceTest(uint64_t MacType) : macType_(MacType) {}

    void SetUp() override
    {
        vudtest::ResetLibraryState();
        adapter_ = std::make_unique<NvmFakeAdapter>(macType_);
        function_ = devices_.Add("0000:18:00.0", 0x1572);
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        device_ = devices_.Device(0);
        ASSERT_EQ(_VudGenInitializeTdiFunctions(device_), 0u);
    }
    void TearDown() override { function_->AdapterNode->AdapterHandle = nullptr; }

    uint64_t macType_;
    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
};

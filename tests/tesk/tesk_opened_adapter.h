// An adapter of a simulated host opened through the public entry point and
// released on every way out of a test.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "tesk_i.h"

// The open flags of the EEPROM and flash tests.
constexpr uint32_t kTeskNvmInitFlags = 0x68001020u;

struct TeskOpenedAdapter {
    KEP_ADAPTER_HANDLE Handle = nullptr;
    uint32_t Status;
    explicit TeskOpenedAdapter(uint8_t Bus, uint32_t Flags = kTeskNvmInitFlags)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        Status = KepInitializeAdapter(location, nullptr, &Handle, Flags);
    }
    // The function of a multi-port adapter.
    TeskOpenedAdapter(uint8_t Bus, uint32_t Function, uint32_t Flags)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        location.DeviceFunction = static_cast<uint8_t>((Function & 0x7u) << 5);
        Status = KepInitializeAdapter(location, nullptr, &Handle, Flags);
    }
    ~TeskOpenedAdapter()
    {
        if (Status == 0) {
            (void)KepReleaseAdapter(Handle);
        }
    }
    TeskOpenedAdapter(const TeskOpenedAdapter &) = delete;
    TeskOpenedAdapter &operator=(const TeskOpenedAdapter &) = delete;
    tesk_hw *Hw() const { return _KepTeskGetHw(Handle); }
};

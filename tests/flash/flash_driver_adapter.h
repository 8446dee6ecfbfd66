// An adapter record connected to the native base driver of the first
// adapter of a simulated host, on the virtual clock, with counting flash
// ownership slots (the test's stand-in for a family module in driverless
// mode).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "sim_device.h"
#include "sim_host_fixture.h"

class DriverTestAdapter {
public:
    DriverTestAdapter(const std::string &description, uint16_t deviceId);
    ~DriverTestAdapter();
    DriverTestAdapter(const DriverTestAdapter &) = delete;
    DriverTestAdapter &operator=(const DriverTestAdapter &) = delete;

    // Empty when the record is connected; otherwise what went wrong.
    const std::string &Error() const { return m_error; }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_record; }
    SimDevice *Device() const;
    void FillNvm(uint32_t offset, const std::vector<uint8_t> &bytes) const;
    std::vector<uint8_t> Nvm(uint32_t offset, uint32_t length) const;
    uint32_t Acquired() const;
    uint32_t Released() const;

private:
    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_STRUCTURE *m_record = nullptr;
    KEP_OS_CONTEXT m_context = {};
    std::string m_error;
};

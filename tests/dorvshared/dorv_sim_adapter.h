// A 40-gigabit adapter on a simulated host for the shared code: the host's
// own kernel access driver loaded (device DMA memory and kernel copies, BAR0
// mapped by the driver), the module's register slots on the access layer's
// register route through the driver's register methods, the virtual clock,
// and a family record bound to it with the sizes the module gives its queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dorv_type.h"
#include "family_adapter_fixture.h"

class DorvSimAdapter {
public:
    // Faults: "[faults]" lines without the section header ("port0.fw_busy = 2\n").
    explicit DorvSimAdapter(uint16_t DeviceId = 0x1572, const std::string &Faults = std::string());
    ~DorvSimAdapter();
    DorvSimAdapter(const DorvSimAdapter &) = delete;
    DorvSimAdapter &operator=(const DorvSimAdapter &) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string &Error() const { return m_error; }
    dorv_hw &Hw() { return m_hw; }
    FamilyAdapter &Family() { return *m_family; }
    uint32_t Register(uint32_t Offset);
    void WriteRegister(uint32_t Offset, uint32_t Value);

private:
    std::unique_ptr<FamilyAdapter> m_family;
    KEP_OS_CONTEXT m_context = {};
    dorv_hw m_hw = {};
    std::string m_error;
};

// Shared-code initialization and the admin queue's bring-up, asserted.
void DorvBringUp(DorvSimAdapter &Adapter);

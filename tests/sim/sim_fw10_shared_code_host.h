// A 10-gigabit adapter on a fresh simulated host, its record's register slots reaching the
// simulated device, and a hardware record brought up by the shared code's initialization, all on
// the virtual clock.
#pragma once

#include <memory>
#include <string>

#include "family_adapter_fixture.h"
#include "kepvendorid.h"
#include "sim_control.h"
#include "tesk_api.h"
#include "tesk_type.h"

class SharedCodeOnFamilyAdapter {
public:
    explicit SharedCodeOnFamilyAdapter(FamilyAdapterSetup Setup) : m_hw{}
    {
        Setup.Connection = TestConnection::Registers;
        m_adapter = std::make_unique<FamilyAdapter>(TestFamily::Gigabit10, Setup);
        SimClockUseVirtual(true);
        m_hw.back = m_adapter->Record();
        m_hw.vendor_id = KEP_VENDOR_ID;
        m_hw.device_id = Setup.DeviceId;
        m_initStatus = tesk_init_shared_code(&m_hw);
    }
    ~SharedCodeOnFamilyAdapter() { SimClockUseVirtual(false); }
    SharedCodeOnFamilyAdapter(const SharedCodeOnFamilyAdapter &) = delete;
    SharedCodeOnFamilyAdapter &operator=(const SharedCodeOnFamilyAdapter &) = delete;

    bool Ok() const { return m_adapter->Ok() && m_initStatus == 0; }
    std::string Error() const { return m_adapter->Error() + " init " + std::to_string(m_initStatus); }
    tesk_hw *Hw() { return &m_hw; }

protected:
    std::unique_ptr<FamilyAdapter> m_adapter;

private:
    tesk_hw m_hw;
    int32_t m_initStatus = 0;
};

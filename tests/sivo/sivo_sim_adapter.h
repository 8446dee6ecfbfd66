// A 100-gigabit adapter on a fresh simulated host whose family record talks
// to the simulated firmware through the CSR mailbox, with the firmware-
// service, link and shadow-RAM operations in its slots, flash ownership
// taken from the firmware's NVM resource, and the virtual clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "sivo_type.h"

class SivoSimAdapter {
public:
    // AdapterLines: more keys of the adapter's section ("min_srev = 0\n").
    explicit SivoSimAdapter(const std::string &MoreSections = std::string(),
                            const std::string &AdapterLines = std::string());
    ~SivoSimAdapter();
    SivoSimAdapter(const SivoSimAdapter &) = delete;
    SivoSimAdapter &operator=(const SivoSimAdapter &) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string &Error() const { return m_error; }

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter.Record(); }
    sivo_hw *Hw() const { return m_hw; }
    FamilyAdapter &Adapter() { return m_adapter; }

    // The running shadow RAM as the simulated firmware holds it.
    std::vector<uint16_t> ShadowRam() const;
    // Sets a fault switch of the adapter (port0.<name>).
    bool SetFault(const std::string &Name, const std::string &Value);
    // Commands of an opcode the firmware has taken so far.
    uint64_t Commands(uint16_t Opcode) const;
    // Virtual milliseconds since the fixture was made.
    uint64_t ElapsedMs() const;

private:
    FamilyAdapter m_adapter;
    sivo_hw *m_hw = nullptr;
    uint64_t m_start = 0;
    std::string m_error;
};

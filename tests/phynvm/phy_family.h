// A test family module for adapters with an external PHY: its PHY register,
// PHY address and I2C slots reach the simulated PHY of one adapter of a
// temporary simulated host (sim_phy.h), and its PHY NVM slots hold the
// generic external-PHY NVM operations of the PHY's kind. Register accesses
// can be made to fail, and are counted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_adapter.h"
#include "sim_host_fixture.h"
#include "sim_phy.h"

// A simulated host with one adapter "port0" (PCI device DeviceId) carrying
// the given external PHY; Extra lines go into its [adapter] section. The
// adapter has the generic device model (family = test), so that only the
// PHY answers what the test family module asks. Its clock is virtual.
std::string PhyHostDescription(const std::string &Kind, const std::string &Extra = std::string(),
                               uint16_t DeviceId = 0x1572);

struct PhyFamilyState {
    std::string AdapterName = "port0";            // looked up at each access (reloads drop models)
    uint32_t Address = 0;                            // the selected MDIO address
    std::map<uint32_t, KEP_STATUS> ReadFaults;       // (device << 16 | register) -> status
    std::map<uint32_t, KEP_STATUS> WriteFaults;
    std::map<uint32_t, uint32_t> Reads;              // reads per (device << 16 | register)
    std::map<uint32_t, uint32_t> Writes;
    std::map<uint32_t, std::pair<uint32_t, KEP_STATUS>> LateWriteFaults; // fail from the Nth write on
    std::vector<std::pair<uint32_t, uint16_t>> WriteLog; // (device << 16 | register, value) in order
    uint32_t I2cReads = 0;
    uint32_t OwnershipTakes = 0;                     // family ownership calls (Cortina, QEB)
    uint32_t OwnershipGives = 0;
    KEP_STATUS OwnershipAnswer = 0;
};

class PhyAdapter {
public:
    // Kind: SIM_PHY_NVR, SIM_PHY_CORTINA, SIM_PHY_CORTINA_I2C or SIM_PHY_QEB;
    // the PHY is that of "port0" on the host in use.
    explicit PhyAdapter(const std::string &Kind);
    ~PhyAdapter();

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    TestAdapter &Adapter() { return m_adapter; }
    PhyFamilyState &State();
    SimPhy *Phy() { return SimPhyFind(State().AdapterName); }

    void FailRead(uint32_t Device, uint32_t Register, KEP_STATUS Status);
    void FailWrite(uint32_t Device, uint32_t Register, KEP_STATUS Status);
    // Writes of the register fail from its Nth write on (N counted from 1).
    void FailWriteFrom(uint32_t Device, uint32_t Register, uint32_t Nth, KEP_STATUS Status);
    // Values written to a register, in order.
    std::vector<uint16_t> WrittenTo(uint32_t Device, uint32_t Register);
    uint32_t ReadsOf(uint32_t Device, uint32_t Register);
    uint32_t WritesOf(uint32_t Device, uint32_t Register);

private:
    TestAdapter m_adapter;
};

// Progress percentages seen by RecordProgress.
std::vector<uint32_t> &ProgressSeen();
void RecordProgress(uint32_t Percent);

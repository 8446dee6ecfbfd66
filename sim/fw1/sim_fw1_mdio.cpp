// The Q19's bit-banged MDIO lines on the device control register
// (sim_fw1_mdio.h).
#include "sim_fw1_mdio.h"

#include "olvi_devids.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kPreambleOnes = 32;
constexpr uint32_t kHeaderBits = 12;     // opcode (2), PHY address (5), register (5) after the start bits
constexpr uint32_t kWriteTailBits = 18;  // turnaround (2) and data (16)
constexpr uint32_t kDataBits = 16;
constexpr uint32_t kOpcodeRead = 2;      // 10
constexpr uint32_t kOpcodeWrite = 1;     // 01
constexpr uint32_t kTurnaroundWrite = 2; // 10

enum class Phase { Preamble, Start, Header, WriteTail, ReadTurnaround, ReadData };

} // namespace

struct SimFw1Mdio {
    Phase phase = Phase::Preamble;
    uint32_t ones = 0;       // preamble ones in a row
    uint32_t bits = 0;       // bits of the current phase
    uint32_t shift = 0;      // what the MAC shifted in this phase
    uint32_t address = 0;
    uint32_t reg = 0;
    uint16_t readData = 0;
    bool phyDrives = false;  // the PHY holds the data line (read data phase)
    bool lineHigh = true;    // what the PHY puts on the line
    uint32_t reads = 0;
    uint32_t writes = 0;
};

namespace {

void Restart(SimFw1Mdio &mdio)
{
    mdio.phase = Phase::Preamble;
    mdio.ones = 0;
    mdio.bits = 0;
    mdio.shift = 0;
    mdio.phyDrives = false;
    mdio.lineHigh = true;
}

// A rising clock edge with the MAC driving the data line.
void Sample(SimFw1 *fw, SimFw1Mdio &mdio, bool one)
{
    switch (mdio.phase) {
    case Phase::Preamble:
        if (one) {
            mdio.ones++;
        } else if (mdio.ones >= kPreambleOnes) {
            mdio.phase = Phase::Start; // the start's 0; its 1 comes next
        } else {
            mdio.ones = 0;
        }
        return;
    case Phase::Start:
        if (one) {
            mdio.phase = Phase::Header;
            mdio.bits = 0;
            mdio.shift = 0;
        } else {
            Restart(mdio);
        }
        return;
    case Phase::Header: {
        mdio.shift = (mdio.shift << 1) | (one ? 1u : 0u);
        if (++mdio.bits < kHeaderBits) {
            return;
        }
        const uint32_t opcode = mdio.shift >> 10;
        mdio.address = (mdio.shift >> 5) & 0x1F;
        mdio.reg = mdio.shift & 0x1F;
        mdio.bits = 0;
        mdio.shift = 0;
        if (opcode == kOpcodeWrite) {
            mdio.phase = Phase::WriteTail;
        } else if (opcode == kOpcodeRead) {
            mdio.phase = Phase::ReadTurnaround;
            uint16_t value = 0xFFFF;
            if (!SimFw1PhyMdioAccess(fw->phy, mdio.address, mdio.reg, false, &value)) {
                value = 0xFFFF;
            }
            mdio.readData = value;
            mdio.reads++;
        } else {
            Restart(mdio);
        }
        return;
    }
    case Phase::WriteTail:
        mdio.shift = (mdio.shift << 1) | (one ? 1u : 0u);
        if (++mdio.bits < kWriteTailBits) {
            return;
        }
        if ((mdio.shift >> kDataBits) == kTurnaroundWrite) {
            uint16_t value = static_cast<uint16_t>(mdio.shift);
            static_cast<void>(SimFw1PhyMdioAccess(fw->phy, mdio.address, mdio.reg, true, &value));
            mdio.writes++;
        }
        Restart(mdio);
        return;
    case Phase::ReadTurnaround:
    case Phase::ReadData:
        // The MAC took the line back in the middle of a read: the frame is lost.
        Restart(mdio);
        Sample(fw, mdio, one);
        return;
    }
}

// A rising clock edge with the data line released to the PHY.
void Released(SimFw1Mdio &mdio)
{
    if (mdio.phase == Phase::ReadTurnaround) {
        mdio.phase = Phase::ReadData;
        mdio.bits = 0;
        return;
    }
    if (mdio.phase != Phase::ReadData) {
        return;
    }
    if (mdio.bits < kDataBits) {
        mdio.phyDrives = true;
        mdio.lineHigh = ((mdio.readData >> (kDataBits - 1 - mdio.bits)) & 1u) != 0;
        mdio.bits++;
        return;
    }
    Restart(mdio); // the closing clock: the PHY lets the line go
}

} // namespace

SimFw1Mdio *SimFw1MdioCreate(uint32_t macType) { return macType == fumo_Q19 ? new SimFw1Mdio() : nullptr; }

void SimFw1MdioRelease(SimFw1Mdio *mdio) { delete mdio; }

bool SimFw1MdioRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Mdio *mdio = fw->mdio;
    if (mdio == nullptr || offset != SIM_FW1_CTRL) {
        return false;
    }
    uint32_t ctrl = SimDeviceStoredRegister(fw->device, SIM_FW1_CTRL);
    if ((ctrl & SIM_FW1_CTRL_MDIO_DATA_OUTPUT) == 0) {
        // Released: the PHY's level, pulled high while nobody drives it.
        const bool high = !mdio->phyDrives || mdio->lineHigh;
        ctrl = high ? ctrl | SIM_FW1_CTRL_MDIO_DATA : ctrl & ~SIM_FW1_CTRL_MDIO_DATA;
    }
    *value = ctrl;
    return true;
}

bool SimFw1MdioWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Mdio *mdio = fw->mdio;
    if (mdio == nullptr || offset != SIM_FW1_CTRL) {
        return false;
    }
    const uint32_t before = SimDeviceStoredRegister(fw->device, SIM_FW1_CTRL);
    static_cast<void>(SimDeviceStoreRegister(fw->device, SIM_FW1_CTRL, value));
    const bool rising = (before & SIM_FW1_CTRL_MDIO_CLOCK) == 0 && (value & SIM_FW1_CTRL_MDIO_CLOCK) != 0 &&
                        (value & SIM_FW1_CTRL_MDIO_CLOCK_OUTPUT) != 0;
    if (!rising) {
        return true;
    }
    if ((value & SIM_FW1_CTRL_MDIO_DATA_OUTPUT) != 0) {
        Sample(fw, *mdio, (value & SIM_FW1_CTRL_MDIO_DATA) != 0);
    } else {
        Released(*mdio);
    }
    return true;
}

void SimFw1MdioFrames(SimDevice *device, uint32_t *reads, uint32_t *writes)
{
    SimFw1 *fw = SimFw1Of(device);
    *reads = fw != nullptr && fw->mdio != nullptr ? fw->mdio->reads : 0;
    *writes = fw != nullptr && fw->mdio != nullptr ? fw->mdio->writes : 0;
}

// The IPsec SA tables of the simulated 10-gigabit MAC (sim_fw10_diag.h):
// a command in bits 31 (write) or 30 (read) of an index-and-command
// register (0x8900 transmit, 0x8E00 receive with the table in bits 2-1)
// moves the data registers into the entry of bits 12-3, or the entry into
// them, at once; the command bit reads clear afterwards. The index and data
// registers live with the tables, not in the persisted register file, so
// that a table walk costs no host-state writes.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"

namespace {
constexpr uint32_t kTxIndex = 0x8900, kRxIndex = 0x8E00;
constexpr uint32_t kWrite = 0x80000000u, kRead = 0x40000000u;
constexpr uint32_t kIndexMask = 0x1FF8u, kIndexShift = 3, kTableMask = 0x6u;
constexpr uint32_t kTableTx = 0, kTableIp = 2, kTableSpi = 4, kTableKey = 6;
constexpr uint32_t kTxEntries = 1024, kIpEntries = 128, kSpiEntries = 1024;

struct Layout {
    uint32_t table;
    uint32_t entries;
    std::vector<uint32_t> registers; // the data registers of one entry, in order
};
const Layout kLayouts[] = {
    {kTableTx, kTxEntries, {0x8908, 0x890C, 0x8910, 0x8914, 0x8904}},
    {kTableIp, kIpEntries, {0x8E04, 0x8E08, 0x8E0C, 0x8E10}},
    {kTableSpi, kSpiEntries, {0x8E14, 0x8E18}},
    {kTableKey, kSpiEntries, {0x8E1C, 0x8E20, 0x8E24, 0x8E28, 0x8E2C, 0x8E30}},
};

// Every register above lies from the transmit index register to the last
// key register: a quick bound first, as this is asked at every access.
constexpr uint32_t kLastIpsecRegister = 0x8E30;

bool IsIpsecRegister(uint32_t offset)
{
    if (offset < kTxIndex || offset > kLastIpsecRegister) {
        return false;
    }
    if (offset == kTxIndex || offset == kRxIndex) {
        return true;
    }
    for (const Layout &layout : kLayouts) {
        for (uint32_t r : layout.registers) {
            if (r == offset) {
                return true;
            }
        }
    }
    return false;
}

const Layout *LayoutOf(uint32_t table)
{
    for (const Layout &layout : kLayouts) {
        if (layout.table == table) {
            return &layout;
        }
    }
    return nullptr;
}
} // namespace

bool SimFw10IpsecRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (!IsIpsecRegister(offset)) {
        return false;
    }
    *value = SimFw10DiagOf(fw)->ipsecRegisters[offset];
    return true;
}

bool SimFw10IpsecWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (!IsIpsecRegister(offset)) {
        return false;
    }
    SimFw10Diag *diag = SimFw10DiagOf(fw);
    if (offset != kTxIndex && offset != kRxIndex) {
        diag->ipsecRegisters[offset] = value;
        return true;
    }
    diag->ipsecRegisters[offset] = value & ~(kWrite | kRead);
    const uint32_t table = offset == kTxIndex ? kTableTx : value & kTableMask;
    const Layout *layout = LayoutOf(table);
    const uint32_t index = (value & kIndexMask) >> kIndexShift;
    if (layout == nullptr || index >= layout->entries || (value & (kWrite | kRead)) == 0) {
        return true;
    }
    std::vector<uint32_t> &entry = diag->ipsec[static_cast<uint64_t>(table) << 32 | index];
    entry.resize(layout->registers.size(), 0);
    for (size_t i = 0; i < layout->registers.size(); i++) {
        if ((value & kWrite) != 0) {
            entry[i] = diag->ipsecRegisters[layout->registers[i]];
        } else {
            diag->ipsecRegisters[layout->registers[i]] = entry[i];
        }
    }
    return true;
}

std::vector<uint32_t> SimFw10IpsecEntry(SimDevice *device, uint32_t table, uint32_t index)
{
    SimFw10 *fw = SimFw10Of(device);
    const Layout *layout = LayoutOf(table);
    if (fw == nullptr || layout == nullptr) {
        return {};
    }
    const auto &entries = SimFw10DiagOf(fw)->ipsec;
    const auto found = entries.find(static_cast<uint64_t>(table) << 32 | index);
    return found != entries.end() ? found->second : std::vector<uint32_t>(layout->registers.size(), 0);
}

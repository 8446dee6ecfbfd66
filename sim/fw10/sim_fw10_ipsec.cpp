// The IPsec SA tables of the simulated 10-gigabit MAC (sim_fw10_diag.h):
// a command in bits 31 (write) or 30 (read) of an index-and-command
// register (0x8900 transmit, 0x8E00 receive with the table in bits 2-1)
// moves the data registers into the entry of bits 12-3, or the entry into
// them, at once; the command bit reads clear afterwards. The index and data
// registers live with the tables, not in the persisted register file, so
// that a table walk costs no host-state writes.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"
#include "sim_fw_ipsec.h"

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

namespace {
constexpr uint32_t kEngineOn = 0x1u;
constexpr uint32_t kModeValid = 0x1u, kModeBits = 0xCu, kModeEncrypt = 0xCu;
constexpr size_t kSaltWord = 4, kModeWord = 5;
constexpr size_t kSpiWord = 0, kIpIndexWord = 1;

uint32_t ByteSwap(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24; }

// Key and salt of an entry of the transmit or key table (key words first).
void ToSa(const std::vector<uint32_t> &entry, SimFwIpsecSa *sa)
{
    SimFwIpsecKeyFromWords(entry.data(), entry[kSaltWord], sa);
}

const std::vector<uint32_t> *Entry(SimFw10Diag *diag, uint32_t table, uint32_t index)
{
    const auto found = diag->ipsec.find(static_cast<uint64_t>(table) << 32 | index);
    return found != diag->ipsec.end() ? &found->second : nullptr;
}

bool TransmitSa(SimDevice *device, uint32_t index, uint32_t, SimFwIpsecSa *sa)
{
    SimFw10 *fw = SimFw10Of(device);
    SimFw10Diag *diag = fw != nullptr ? SimFw10DiagOf(fw) : nullptr;
    if (diag == nullptr || (diag->ipsecRegisters[kTxIndex] & kEngineOn) == 0) {
        return false;
    }
    const std::vector<uint32_t> *entry = Entry(diag, kTableTx, index);
    if (entry == nullptr) {
        return false;
    }
    ToSa(*entry, sa);
    return true;
}

bool ReceiveSa(SimDevice *device, uint32_t destination, uint32_t spi, SimFwIpsecSa *sa)
{
    SimFw10 *fw = SimFw10Of(device);
    SimFw10Diag *diag = fw != nullptr ? SimFw10DiagOf(fw) : nullptr;
    if (diag == nullptr || (diag->ipsecRegisters[kRxIndex] & kEngineOn) == 0) {
        return false;
    }
    // The SPI and address tables hold their words byte-swapped.
    const auto first = diag->ipsec.lower_bound(static_cast<uint64_t>(kTableSpi) << 32);
    const auto last = diag->ipsec.lower_bound(static_cast<uint64_t>(kTableSpi + 1) << 32);
    for (auto it = first; it != last; ++it) {
        const std::vector<uint32_t> &s = it->second;
        if (ByteSwap(s[kSpiWord]) != spi) {
            continue;
        }
        const std::vector<uint32_t> *address = Entry(diag, kTableIp, s[kIpIndexWord]);
        const std::vector<uint32_t> *key = Entry(diag, kTableKey, static_cast<uint32_t>(it->first));
        if (address == nullptr || ByteSwap((*address)[0]) != destination || key == nullptr ||
            ((*key)[kModeWord] & kModeValid) == 0) {
            continue;
        }
        ToSa(*key, sa);
        sa->encrypt = ((*key)[kModeWord] & kModeBits) == kModeEncrypt;
        return true;
    }
    return false;
}

constexpr SimFwIpsecTables kTables = {TransmitSa, ReceiveSa};
} // namespace

void SimFw10IpsecTransmit(SimFw10 *fw, const uint32_t *data, const uint32_t *context, std::vector<uint8_t> *frame)
{
    SimFwIpsecTransmit(fw->device, kTables, data, context, frame);
}

void SimFw10IpsecReceive(SimFw10 *fw, std::vector<uint8_t> *frame, uint32_t *statusBits, uint32_t *firstWordBits)
{
    SimFwIpsecReceive(fw->device, kTables, frame, statusBits, firstWordBits);
}

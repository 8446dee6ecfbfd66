// The 1-gigabit IPsec tables (sim_fw1_ipsec.h).
#include "sim_fw1_ipsec.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "sim_fw1_i.h"
#include "sim_fw_ipsec.h"

namespace {
// Host writes to three trigger registers move associations between the stored register file and
// the tables. The receive control write adds, replaces or removes an entry, the receive index
// write copies one out, and the transmit SPI write commits one. The data registers are not claimed
// here, so the host must fill them before the trigger. For frames, the shared offload gets kTables
// and looks up keys through TransmitSa and ReceiveSa.
constexpr uint32_t kRxIndex = 0xB400u, kRxSpi = 0xB404u, kRxControl = 0xB408u, kRxSalt = 0xB40Cu;
constexpr uint32_t kRxAddress = 0xB410u, kRxKey = 0xB420u, kEnable = 0xB430u;
constexpr uint32_t kTxIndex = 0xB450u, kTxSpi = 0xB454u, kTxAddress = 0xB460u;
// kBusy and kLoad are the same bit in different registers: kBusy belongs to receive control, kLoad
// to the receive index.
constexpr uint32_t kAdd = 0x40000000u, kBusy = 0x80000000u, kLoad = 0x80000000u;
constexpr uint32_t kCountShift = 8, kCountMask = 0x1FFu << 8;
constexpr uint32_t kModeBits = 0xCu, kModeEncrypt = 0xCu;
constexpr uint32_t kIndexMask = 0xFFu;
constexpr uint32_t kTxOn = 0x1u, kRxOn = 0x2u;
constexpr uint32_t kAddressWords = 4, kKeyWords = 4;
constexpr uint32_t kMacTypeWithIpsec = fumo_Q61;

struct RxEntry {
    uint32_t address[kAddressWords];
    uint32_t spi, salt;
    uint32_t key[kKeyWords];
    bool encrypt;
};
struct TxEntry {
    uint32_t address[kAddressWords];
    uint32_t spi;
};

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
} // namespace

// A receive entry's index is its position in the vector, so a removal renumbers those after it.
// Transmit entries keep the index the host chose, and gaps are allowed.
struct SimFw1Ipsec {
    std::vector<RxEntry> rx;
    std::map<uint32_t, TxEntry> tx;
    // SIZE_MAX stands for no selection.
    size_t selected = SIZE_MAX;  // the receive entry a load chose for removal
};

namespace {
SimFw1Ipsec *Of(SimFw1 *fw) { return fw->ipsec; }

RxEntry FromRegisters(SimFw1 *fw, uint32_t control)
{
    RxEntry e = {};
    for (uint32_t i = 0; i < kAddressWords; i++) {
        e.address[i] = Stored(fw, kRxAddress + 4 * i);
    }
    for (uint32_t i = 0; i < kKeyWords; i++) {
        e.key[i] = Stored(fw, kRxKey + 4 * i);
    }
    e.spi = Stored(fw, kRxSpi);
    e.salt = Stored(fw, kRxSalt);
    // Both mode bits must be set: control bits of 0x4 or 0x8 alone give a non-encrypting entry.
    e.encrypt = (control & kModeBits) == kModeEncrypt;
    return e;
}

void ToSa(const RxEntry &e, SimFwIpsecSa *sa)
{
    SimFwIpsecKeyFromWords(e.key, e.salt, sa);
    sa->encrypt = e.encrypt;
}

// The entries are matched by the frame's big-endian SPI and address, which
// the access layer programs as they stand in its table.
const RxEntry *FindRx(SimFw1Ipsec *ipsec, uint32_t destination, uint32_t spi)
{
    // The first match in table order wins. The pointer returned goes into the vector, so it must
    // not be kept across an add or a removal.
    for (const RxEntry &e : ipsec->rx) {
        if (e.spi == spi && e.address[0] == destination) {
            return &e;
        }
    }
    return nullptr;
}

bool TransmitSa(SimDevice *device, uint32_t index, uint32_t spi, SimFwIpsecSa *sa)
{
    SimFw1 *fw = SimFw1Of(device);
    SimFw1Ipsec *ipsec = fw != nullptr ? Of(fw) : nullptr;
    if (ipsec == nullptr || (Stored(fw, kEnable) & kTxOn) == 0) {
        return false;
    }
    const auto found = ipsec->tx.find(index);
    // The SPI must agree as well as the index, so an index since reused for another association
    // gives no key.
    if (found == ipsec->tx.end() || found->second.spi != spi) {
        return false;
    }
    // The transmit table holds no key: the receive entry of the same
    // association (a loopback test installs both) gives it.
    const RxEntry *rx = FindRx(ipsec, found->second.address[0], found->second.spi);
    if (rx == nullptr) {
        return false;
    }
    ToSa(*rx, sa);
    return true;
}

bool ReceiveSa(SimDevice *device, uint32_t destination, uint32_t spi, SimFwIpsecSa *sa)
{
    SimFw1 *fw = SimFw1Of(device);
    SimFw1Ipsec *ipsec = fw != nullptr ? Of(fw) : nullptr;
    if (ipsec == nullptr || (Stored(fw, kEnable) & kRxOn) == 0) {
        return false;
    }
    const RxEntry *rx = FindRx(ipsec, destination, spi);
    if (rx == nullptr) {
        return false;
    }
    ToSa(*rx, sa);
    return true;
}

constexpr SimFwIpsecTables kTables = {TransmitSa, ReceiveSa};
} // namespace

SimFw1Ipsec *SimFw1IpsecCreate(uint32_t macType) { return macType == kMacTypeWithIpsec ? new SimFw1Ipsec : nullptr; }

void SimFw1IpsecRelease(SimFw1Ipsec *ipsec) { delete ipsec; }

bool SimFw1IpsecRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Ipsec *ipsec = Of(fw);
    if (ipsec == nullptr || offset != kRxControl) {
        return false;
    }
    // The count is capped at 511, the most its nine bits hold, so it cannot spill into bit 17.
    // Three entries read as 0x300.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(ipsec->rx.size(), kCountMask >> kCountShift));
    *value = (Stored(fw, kRxControl) & ~(kCountMask | kBusy)) | count << kCountShift;
    return true;
}

bool SimFw1IpsecWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Ipsec *ipsec = Of(fw);
    if (ipsec == nullptr || (offset != kRxControl && offset != kRxIndex && offset != kTxSpi)) {
        return false;
    }
    (void)SimDeviceStoreRegister(fw->device, offset, offset == kRxControl ? value & ~kBusy : value);
    // The index register picks the slot at this moment, so it must be written before the SPI. An
    // index of 0x105 selects entry 5, and an entry already there is overwritten.
    if (offset == kTxSpi) {
        TxEntry e = {};
        for (uint32_t i = 0; i < kAddressWords; i++) {
            e.address[i] = Stored(fw, kTxAddress + 4 * i);
        }
        e.spi = value;
        ipsec->tx[Stored(fw, kTxIndex) & kIndexMask] = e;
    } else if (offset == kRxIndex && (value & kLoad) != 0) {
        const size_t j = value & kIndexMask;
        // With two entries, 0x80000001 loads and selects entry 1, while 0x80000005 selects nothing
        // and loads zeros. The key and salt are not copied back to the registers.
        ipsec->selected = j < ipsec->rx.size() ? j : SIZE_MAX;
        const RxEntry loaded = j < ipsec->rx.size() ? ipsec->rx[j] : RxEntry{};
        (void)SimDeviceStoreRegister(fw->device, kRxSpi, loaded.spi);
        for (uint32_t i = 0; i < kAddressWords; i++) {
            (void)SimDeviceStoreRegister(fw->device, kRxAddress + 4 * i, loaded.address[i]);
        }
    } else if (offset == kRxControl && (value & kAdd) != 0) {
        const RxEntry e = FromRegisters(fw, value);
        // All four address words and the SPI must match for a replacement, which keeps the entry's
        // index; otherwise the entry goes at the end.
        auto same = std::find_if(ipsec->rx.begin(), ipsec->rx.end(), [&e](const RxEntry &o) {
            return o.spi == e.spi && std::memcmp(o.address, e.address, sizeof e.address) == 0;
        });
        if (same != ipsec->rx.end()) {
            *same = e;
        } else {
            ipsec->rx.push_back(e);
        }
        // An add drops the selection, so a later control write without bit 30 removes nothing
        // until another load.
        ipsec->selected = SIZE_MAX;
    } else if (offset == kRxControl && ipsec->selected != SIZE_MAX) {
        // Later entries move down by one. Clearing the selection keeps a repeated control write
        // from removing the entry that took this place.
        ipsec->rx.erase(ipsec->rx.begin() + static_cast<std::ptrdiff_t>(ipsec->selected));
        ipsec->selected = SIZE_MAX;
    }
    return true;
}

void SimFw1IpsecTransmit(SimFw1 *fw, const uint32_t *data, const uint32_t *context, std::vector<uint8_t> *frame)
{
    // Without tables the frame is left as it is.
    if (Of(fw) != nullptr) {
        SimFwIpsecTransmit(fw->device, kTables, data, context, frame);
    }
}

void SimFw1IpsecReceive(SimFw1 *fw, std::vector<uint8_t> *frame, uint32_t *statusBits, uint32_t *firstWordBits)
{
    if (Of(fw) != nullptr) {
        SimFwIpsecReceive(fw->device, kTables, frame, statusBits, firstWordBits);
    }
}

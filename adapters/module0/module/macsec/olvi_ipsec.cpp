// IPsec of the 1-gigabit module (MAC id 64): the enables and the switch that
// programs the security associations of the adapter record's SA table into
// the transmit and receive SA tables. A delete entry clears its transmit
// slot and the receive entry that matched the slot's old address and SPI.
// Key words never reach the debug log.
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_i.h"
#include "olvi_offload.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kDebugFeature = KEP_DEBUG_TX_SETUP | KEP_DEBUG_RX_SETUP;
constexpr uint32_t kTransmitEnable = 0x1u;
constexpr uint32_t kReceiveEnable = 0x2u;
constexpr uint32_t kEnableBit2 = 0x4u;
constexpr uint32_t kRxCountShift = 8;
constexpr uint32_t kRxCountMask = 0x1FFu;
constexpr uint32_t kRxValid = 0x40000000u;
constexpr uint32_t kRxBusy = 0x80000000u;
constexpr uint32_t kRxIndexRead = 0x80000000u;
constexpr uint32_t kRxAddressKindBit = 0x10u;
constexpr uint32_t kRxModeBits = 0xCu;
constexpr uint32_t kRxModeAuth = 0x4u;
constexpr uint32_t kIndexMask = 0xFFu;
constexpr uint32_t kPollUs = 100;
// The busy waits end after this many reads (a stuck table is left alone).
constexpr uint32_t kBusyPolls = 1000;

// Words of an SA entry: four address words, the SPI, four key words, the
// salt, the mode; two unused words; then the action and address-kind bytes.
constexpr uint32_t kAddressWords = 4;
constexpr uint32_t kSpiWord = 4;
constexpr uint32_t kKeyWord = 5;
constexpr uint32_t kSaltWord = 9;
constexpr uint32_t kModeWord = 10;
constexpr uint32_t kFlagsByte = 52;  // action byte, then the address-kind byte
constexpr uint8_t kActionAdd = 0;
constexpr uint8_t kActionDelete = 1;

uint8_t ByteOf(const KEP_IPSEC_SA_ENTRY &Entry, uint32_t Offset)
{
    return static_cast<uint8_t>(Entry.Words[Offset / 4] >> (8 * (Offset % 4)));
}

bool WaitNotBusy(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t i = 0; i < kBusyPolls; i++) {
        if ((OlviRead32(Handle, OLVI_IPS_RX_CONTROL) & kRxBusy) == 0) {
            return true;
        }
        KepDelayMicroseconds(kPollUs);
    }
    return false;
}

// The receive entry holding the old SPI and address is found and
// invalidated; false when none of the programmed entries matches.
bool DeleteReceiveEntry(KEP_ADAPTER_HANDLE Handle, uint32_t OldSpi, const uint32_t *OldAddress)
{
    const uint32_t count = (OlviRead32(Handle, OLVI_IPS_RX_CONTROL) >> kRxCountShift) & kRxCountMask;
    for (uint32_t j = 0; j < count; j++) {
        (void)OlviWrite32(Handle, OLVI_IPS_RX_INDEX,
                          OlviRead32(Handle, OLVI_IPS_RX_INDEX) | (j & kIndexMask) | kRxIndexRead);
        KepDelayMicroseconds(kPollUs);
        bool match = OlviRead32(Handle, OLVI_IPS_RX_SPI) == OldSpi;
        for (uint32_t w = 0; match && w < kAddressWords; w++) {
            match = OlviRead32(Handle, OLVI_IPS_RX_ADDRESS + 4 * w) == OldAddress[w];
        }
        if (match) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Found a match to delete from Rx SA entry\n");
            OlviModify32(Handle, OLVI_IPS_RX_CONTROL, kRxValid, 0);
            return true;
        }
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Error Found no match in Rx table\n");
    return false;
}

void AddReceiveEntry(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_ENTRY &Entry)
{
    (void)WaitNotBusy(Handle);
    for (uint32_t w = 0; w < kAddressWords; w++) {
        (void)OlviWrite32(Handle, OLVI_IPS_RX_ADDRESS + 4 * w, Entry.Words[w]);
    }
    (void)OlviWrite32(Handle, OLVI_IPS_RX_SPI, Entry.Words[kSpiWord]);
    (void)OlviWrite32(Handle, OLVI_IPS_RX_SALT, __builtin_bswap32(Entry.Words[kSaltWord]));
    for (uint32_t w = 0; w < 4; w++) {
        (void)OlviWrite32(Handle, OLVI_IPS_RX_KEY + 4 * w, __builtin_bswap32(Entry.Words[kKeyWord + w]));
    }
    uint32_t control = OlviRead32(Handle, OLVI_IPS_RX_CONTROL);
    control = ByteOf(Entry, kFlagsByte + 1) != 0 ? (control | kRxAddressKindBit) : (control & ~kRxAddressKindBit);
    const uint32_t mode = Entry.Words[kModeWord];
    control &= ~kRxModeBits;
    if (mode == 2) {
        control |= kRxModeBits;
    } else if (mode != 0) {
        control |= kRxModeAuth;
    }
    (void)OlviWrite32(Handle, OLVI_IPS_RX_CONTROL, control | kRxValid);
}

} // namespace

void _KepOlviSetIpsecEnables(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    OlviModify32(Handle, OLVI_IPS_ENABLE, kTransmitEnable | kReceiveEnable,
                 (Transmit ? kTransmitEnable : 0u) | (Receive ? kReceiveEnable : 0u));
}

KEP_STATUS _KepOlviSetupIpsec(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType != KEP_MAC_TYPE_1G_64) {
        return Enable ? KEP_STATUS_FEATURE_NOT_SUPPORTED : KEP_SUCCESS;
    }
    if (InstallDefaults) {
        (void)KepSetDefaultIpsecConfiguration(Handle);
    }
    if (!Enable) {
        _KepOlviSetIpsecEnables(Handle, false, false);
        return KEP_SUCCESS;
    }
    KEP_IPSEC_SA_TABLE &table = adapter->IpsecSaTable;
    // Header bytes: transmit enable, receive enable, the 0xB430 bit-2 byte;
    // the first reserved byte asks for nothing to be programmed.
    if (table.Reserved[0] != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(kDebugFeature, "Initializing IpSec configuration settings:\n");
    _KepOlviSetIpsecEnables(Handle, table.EnableFlags[0] != 0, table.EnableFlags[1] != 0);
    if (table.EnableFlags[2] != 0) {
        OlviModify32(Handle, OLVI_IPS_ENABLE, 0, kEnableBit2);
    }
    if (table.Entries == nullptr) {
        return KEP_SUCCESS;
    }
    for (uint32_t i = 0; i < OLVI_IPS_MAX_SA; i++) {
        KEP_IPSEC_SA_ENTRY &entry = table.Entries[i];
        if ((entry.Words[0] | entry.Words[1] | entry.Words[2] | entry.Words[3]) == 0) {
            return KEP_SUCCESS;
        }
        const uint8_t action = ByteOf(entry, kFlagsByte);
        (void)OlviWrite32(Handle, OLVI_IPS_TX_INDEX, (OlviRead32(Handle, OLVI_IPS_TX_INDEX) & ~kIndexMask) | i);
        uint32_t written[kAddressWords];
        for (uint32_t w = 0; w < kAddressWords; w++) {
            written[w] = entry.Words[w];
            if (action == kActionDelete) {
                entry.Words[w] = 0;
            }
        }
        uint32_t oldAddress[kAddressWords];
        for (uint32_t w = 0; w < kAddressWords; w++) {
            oldAddress[w] = OlviRead32(Handle, OLVI_IPS_TX_ADDRESS + 4 * w);
        }
        // A delete writes the zeroed address, an add the entry's own.
        for (uint32_t w = 0; w < kAddressWords; w++) {
            (void)OlviWrite32(Handle, OLVI_IPS_TX_ADDRESS + 4 * w, action == kActionDelete ? 0u : written[w]);
        }
        if (action == kActionDelete) {
            entry.Words[kSpiWord] = 0;
        }
        const uint32_t oldSpi = OlviRead32(Handle, OLVI_IPS_TX_SPI);
        (void)OlviWrite32(Handle, OLVI_IPS_TX_SPI, entry.Words[kSpiWord]);
        if (action == kActionDelete) {
            if (!DeleteReceiveEntry(Handle, oldSpi, oldAddress)) {
                return KEP_INVALID_PARAMETER;
            }
        } else if (action == kActionAdd) {
            AddReceiveEntry(Handle, entry);
        }
        (void)WaitNotBusy(Handle);
        KepDebugPrint(kDebugFeature, "IPSec initialization complete.\n");
    }
    return KEP_SUCCESS;
}

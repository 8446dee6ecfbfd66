// The default IPsec configuration: a table with one test security
// association installed through the SA table entry point. The entry's key
// comes from kDefaultIpsecSaKey; nothing of the entry is logged.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepoffload.h"
#include "kepos_memory.h"

namespace {

// Words of an SA entry: four address words, the SPI, the four key words,
// the salt and the mode (0 none, 1 authentication, 2 authentication with
// encryption); then two unused words, the action byte and the address-kind
// byte.
constexpr uint32_t kAddressWord = 0;
constexpr uint32_t kSpiWord = 4;
constexpr uint32_t kKeyWord = 5;
constexpr uint32_t kSaltWord = 9;
constexpr uint32_t kModeWord = 10;

// The test association: IPv4 192.168.1.1, SPI 0x1234, no salt,
// authentication with encryption, action add.
constexpr uint32_t kDefaultAddress = 0xC0A80101u;
constexpr uint32_t kDefaultSpi = 0x00001234u;
constexpr uint32_t kDefaultSalt = 0;
constexpr uint32_t kDefaultMode = 2;

void FillDefaultEntry(KEP_IPSEC_SA_ENTRY *Entry)
{
    Entry->Words[kAddressWord] = kDefaultAddress;
    Entry->Words[kSpiWord] = kDefaultSpi;
    for (uint32_t i = 0; i < KEP_DEFAULT_IPSEC_SA_KEY_WORDS; i++) {
        Entry->Words[kKeyWord + i] = kDefaultIpsecSaKey[i];
    }
    Entry->Words[kSaltWord] = kDefaultSalt;
    Entry->Words[kModeWord] = kDefaultMode;
}

} // namespace

KEP_STATUS KepSetDefaultIpsecConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = KepGetMaxIpsecSaCount(Handle);
    if (count == 0) {
        // No SA table on this adapter: there is no entry to fill.
        return KEP_SUCCESS;
    }
    const size_t bytes = static_cast<size_t>(count) * sizeof(KEP_IPSEC_SA_ENTRY);
    auto *entries = static_cast<KEP_IPSEC_SA_ENTRY *>(KEP_ALLOCATE(bytes));
    if (entries == nullptr) {
        return KEP_SUCCESS;
    }
    std::memset(entries, 0, bytes);
    FillDefaultEntry(&entries[0]);
    KEP_IPSEC_SA_TABLE header = {};
    header.Entries = entries;
    header.EntryCount = 1;
    header.EnableFlags[0] = 1;
    header.EnableFlags[1] = 1;
    KEP_STATUS status = KepSetIpsecSaTable(Handle, &header);
    // The temporary copy of the key is cleared before it is given back.
    std::memset(entries, 0, bytes);
    KEP_FREE(entries);
    return status;
}

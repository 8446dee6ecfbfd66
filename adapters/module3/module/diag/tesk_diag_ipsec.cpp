// IPsec set-up of the 10-gigabit module: the adapter's SA table loaded into
// the device's transmit SA table and its receive IP-address, SPI and key
// tables, one indexed table access at a time. Keys go to key registers and
// are never logged.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_diag_filters.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kMaskCategory = 24, kMaskLevel = 4;
constexpr uint32_t kSecurityTxControl = 0x8800, kSecurityTxIpsec = 4, kSecurityBuffer = 0x8808, kSecurityBufferValue = 21;
constexpr uint32_t kSecurityRxControl = 0x8D00;
constexpr uint32_t kTxIndex = 0x8900, kTxSalt = 0x8904, kTxKey = 0x8908;
constexpr uint32_t kRxIndex = 0x8E00, kRxIp = 0x8E04, kRxSpi = 0x8E14, kRxIpIndex = 0x8E18, kRxKey = 0x8E1C;
constexpr uint32_t kRxSalt = 0x8E2C, kRxMode = 0x8E30;
// The table selector values (TESK_IPSEC_TABLE_*) are the register's bits 2-1 as they stand.
constexpr uint32_t kEngineEnable = 0x1, kIndexBits = 0x1FF8u, kIndexShift = 3, kTableBits = 0x6u;
constexpr uint32_t kWriteCommand = 0x80000000u, kReadCommand = 0x40000000u;
constexpr uint32_t kPollCount = 10000, kPollDelayUs = 10;
constexpr uint32_t kIpEntries = 128, kSpiEntries = 1024, kKeyWords = 4, kIpWords = 4;
constexpr uint32_t kModeValid = 0x1, kModeDecrypt = 0x10, kModeShift = 2;

// The words of an SA entry as the access layer keeps them: four address
// words, the SPI, four key words, the salt and the mode; then two unused
// words and the action and decrypt bytes.
constexpr uint32_t kSaAddress = 0, kSaSpi = 4, kSaKey = 5, kSaSalt = 9, kSaMode = 10, kSaFlags = 13;
constexpr uint8_t kActionRemove = 1;

uint8_t ActionOf(const KEP_IPSEC_SA_ENTRY &Sa) { return static_cast<uint8_t>(Sa.Words[kSaFlags]); }
uint8_t DecryptOf(const KEP_IPSEC_SA_ENTRY &Sa) { return static_cast<uint8_t>(Sa.Words[kSaFlags] >> 8); }

bool KeyIsZero(const KEP_IPSEC_SA_ENTRY &Sa)
{
    for (uint32_t i = 0; i < kKeyWords; i++) {
        if (Sa.Words[kSaKey + i] != 0) {
            return false;
        }
    }
    return true;
}

// One table access: the index (and table) into the command register with
// the command bit, then polled until the device takes it.
KEP_STATUS Access(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Index, uint32_t Table, bool Receive,
                  uint32_t Command, const char *Incomplete)
{
    uint32_t value = (Read(Handle, Register) & ~(kIndexBits | kWriteCommand | kReadCommand)) |
                     ((Index << kIndexShift) & kIndexBits) | Command;
    if (Receive) {
        value = (value & ~kTableBits) | (Table & kTableBits);
    }
    (void)Write(Handle, Register, value);
    for (uint32_t i = 0; i < kPollCount; i++) {
        if ((Read(Handle, Register) & Command) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "%s", Incomplete);
    return KEP_STATUS_TIMEOUT;
}

void WriteWords(KEP_ADAPTER_HANDLE Handle, uint32_t Register, const uint32_t *Words, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        (void)Write(Handle, Register + 4 * i, Words[i]);
    }
}

} // namespace

void _KepTeskStoreTxSa(KEP_ADAPTER_HANDLE Handle, KEP_IPSEC_SA_ENTRY Sa, uint32_t Index)
{
    if (ActionOf(Sa) == kActionRemove) {
        std::memset(&Sa.Words[kSaKey], 0, kKeyWords * 4);
        Sa.Words[kSaSalt] = 0;
    }
    WriteWords(Handle, kTxKey, &Sa.Words[kSaKey], kKeyWords);
    (void)Write(Handle, kTxSalt, Sa.Words[kSaSalt]);
    (void)KepIpSecStoreTxSaTableEntry(Handle, Index);
    std::memset(&Sa, 0, sizeof(Sa));
}

void _KepTeskStoreRxSaKey(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_ENTRY &Sa, uint32_t Entry, bool Clear)
{
    if (Clear) {
        for (uint32_t offset = kRxKey; offset <= kRxMode; offset += 4) {
            (void)Write(Handle, offset, 0);
        }
    } else {
        WriteWords(Handle, kRxKey, &Sa.Words[kSaKey], kKeyWords);
        (void)Write(Handle, kRxSalt, Sa.Words[kSaSalt]);
        const uint32_t mode = Sa.Words[kSaMode];
        const uint32_t field = mode == 0 ? 0u : mode == 2 ? 3u : 1u;
        (void)Write(Handle, kRxMode, (DecryptOf(Sa) != 0 ? kModeDecrypt : 0) | (field << kModeShift) | kModeValid);
    }
    (void)KepIpSecStoreRxSaTableEntry(Handle, Entry, TESK_IPSEC_TABLE_KEY);
}

void _KepTeskStoreRxSaSpi(KEP_ADAPTER_HANDLE Handle, uint32_t Spi, uint32_t Entry)
{
    (void)Write(Handle, kRxSpi, ByteSwap32(Spi));
    (void)KepIpSecStoreRxSaTableEntry(Handle, Entry, TESK_IPSEC_TABLE_SPI);
}

namespace {
// The SA's address words as the device's IP table holds them.
void DeviceAddress(const KEP_IPSEC_SA_ENTRY &Sa, uint32_t *Words)
{
    for (uint32_t i = 0; i < kIpWords; i++) {
        Words[i] = ByteSwap32(Sa.Words[kSaAddress + i]);
    }
}

// The IP entry holding the SA's address, or kIpEntries.
uint32_t FindIpEntry(KEP_ADAPTER_HANDLE Handle, const KEP_IPSEC_SA_ENTRY &Sa)
{
    uint32_t wanted[kIpWords];
    DeviceAddress(Sa, wanted);
    for (uint32_t p = 0; p < kIpEntries; p++) {
        (void)KepIpSecLoadRxSaTableEntry(Handle, p, TESK_IPSEC_TABLE_IP);
        bool same = true;
        for (uint32_t i = 0; i < kIpWords; i++) {
            same = same && Read(Handle, kRxIp + 4 * i) == wanted[i];
        }
        if (same) {
            return p;
        }
    }
    return kIpEntries;
}

} // namespace

uint32_t _KepTeskFindFreeRxSpiEntry(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t i = 0; i < kSpiEntries; i++) {
        (void)KepIpSecLoadRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_SPI);
        if (Read(Handle, kRxSpi) == 0) {
            return i;
        }
    }
    return kSpiEntries;
}

KEP_STATUS _KepTeskAddRxSa(KEP_ADAPTER_HANDLE Handle, uint32_t *UsedIp, const KEP_IPSEC_SA_ENTRY &Sa)
{
    KEP_STATUS result = KEP_SUCCESS;
    uint32_t p = FindIpEntry(Handle, Sa);
    const bool existed = p < kIpEntries;
    if (!existed) {
        if (*UsedIp >= kIpEntries) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Ipaddress table is full. No more IP addresses will be added.\n");
            result = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            uint32_t words[kIpWords];
            DeviceAddress(Sa, words);
            WriteWords(Handle, kRxIp, words, kIpWords);
            (void)Write(Handle, kRxIpIndex, *UsedIp);
            p = *UsedIp;
            (void)KepIpSecStoreRxSaTableEntry(Handle, p, TESK_IPSEC_TABLE_IP);
            *UsedIp += 1;
        }
    }
    uint32_t chosen = kSpiEntries;
    if (result == KEP_SUCCESS) {
        for (uint32_t i = 0; i < kSpiEntries; i++) {
            (void)KepIpSecLoadRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_SPI);
            if (Read(Handle, kRxIpIndex) != p) {
                continue;
            }
            if (ByteSwap32(Read(Handle, kRxSpi)) == Sa.Words[kSaSpi]) {
                chosen = i;
                break;
            }
            if (!existed) {
                // A new address takes over the first entry that points at its slot.
                _KepTeskStoreRxSaSpi(Handle, Sa.Words[kSaSpi], i);
                chosen = i;
                break;
            }
        }
    }
    if (chosen == kSpiEntries) {
        if (result != KEP_SUCCESS) {
            return result;
        }
        chosen = _KepTeskFindFreeRxSpiEntry(Handle);
        if (chosen == kSpiEntries) {
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        (void)Write(Handle, kRxIpIndex, p);
        _KepTeskStoreRxSaSpi(Handle, Sa.Words[kSaSpi], chosen);
    }
    _KepTeskStoreRxSaKey(Handle, Sa, chosen, false);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskRemoveRxSa(KEP_ADAPTER_HANDLE Handle, uint32_t *UsedIp, KEP_IPSEC_SA_ENTRY *Sa)
{
    const uint32_t p = FindIpEntry(Handle, *Sa);
    if (p < kIpEntries) {
        uint32_t users = 0;
        for (uint32_t i = 0; i < kSpiEntries && users < 2; i++) {
            (void)KepIpSecLoadRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_SPI);
            if (Read(Handle, kRxIpIndex) == p && Read(Handle, kRxSpi) != 0) {
                users++;
            }
        }
        if (users == 1) {
            const uint32_t zero[kIpWords] = {};
            WriteWords(Handle, kRxIp, zero, kIpWords);
            (void)KepIpSecStoreRxSaTableEntry(Handle, p, TESK_IPSEC_TABLE_IP);
            if (*UsedIp > 0) {
                *UsedIp -= 1;
            }
        }
        for (uint32_t i = 0; i < kSpiEntries; i++) {
            (void)KepIpSecLoadRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_SPI);
            if (Read(Handle, kRxIpIndex) == p && ByteSwap32(Read(Handle, kRxSpi)) == Sa->Words[kSaSpi]) {
                (void)Write(Handle, kRxIpIndex, 0);
                _KepTeskStoreRxSaSpi(Handle, 0, i);
                _KepTeskStoreRxSaKey(Handle, *Sa, i, true);
                break;
            }
        }
    }
    std::memset(Sa, 0, sizeof(*Sa));
    return KEP_SUCCESS;
}

KEP_STATUS KepIpSecStoreTxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    return Access(Handle, kTxIndex, Index, 0, false, kWriteCommand,
                  "Write Incomplete in KepIpSecStoreTxSaTableEntry function");
}

KEP_STATUS KepIpSecStoreRxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Table)
{
    return Access(Handle, kRxIndex, Index, Table, true, kWriteCommand,
                  "Write Incomplete in KepIpSecStoreRxSaTableEntry function");
}

KEP_STATUS KepIpSecLoadTxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    return Access(Handle, kTxIndex, Index, 0, false, kReadCommand,
                  "Read Incomplete in KepIpSecLoadTxSaTableEntry function");
}

KEP_STATUS KepIpSecLoadRxSaTableEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Table)
{
    return Access(Handle, kRxIndex, Index, Table, true, kReadCommand,
                  "Read Incomplete in KepIpSecLoadRxSaTableEntry function");
}

KEP_STATUS _KepTeskEnableIpsecEngines(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    (void)Modify(Handle, kTxIndex, kEngineEnable | kWriteCommand | kReadCommand, Transmit ? kEngineEnable : 0);
    return Modify(Handle, kRxIndex, kEngineEnable | kWriteCommand | kReadCommand, Receive ? kEngineEnable : 0);
}

KEP_STATUS _KepTeskClearIpsecTables(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t zero[kIpWords] = {};
    WriteWords(Handle, kRxIp, zero, kIpWords);
    for (uint32_t p = 0; p < kIpEntries; p++) {
        (void)KepIpSecStoreRxSaTableEntry(Handle, p, TESK_IPSEC_TABLE_IP);
    }
    const uint32_t count = KepGetMaxIpsecSaCount(Handle);
    for (uint32_t i = 0; i < count; i++) {
        (void)Write(Handle, kRxSpi, 0);
        (void)KepIpSecStoreRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_SPI);
        (void)Modify(Handle, kRxMode, kModeValid, 0);
        for (uint32_t offset = kRxKey; offset <= kRxSalt; offset += 4) {
            (void)Write(Handle, offset, 0);
        }
        (void)KepIpSecStoreRxSaTableEntry(Handle, i, TESK_IPSEC_TABLE_KEY);
    }
    WriteWords(Handle, kTxKey, zero, kKeyWords);
    (void)Write(Handle, kTxSalt, 0);
    return KepIpSecStoreTxSaTableEntry(Handle, 0);
}

KEP_STATUS _KepTeskSetupIpsec(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable)
{
    if (!J23ToVf(Handle)) {
        return Enable ? KEP_STATUS_FEATURE_NOT_SUPPORTED : KEP_SUCCESS;
    }
    if (LoadDefaults) {
        (void)KepSetDefaultIpsecConfiguration(Handle);
    }
    if (!Enable) {
        (void)_KepTeskEnableIpsecEngines(Handle, false, false);
        return KEP_SUCCESS;
    }
    (void)Write(Handle, kSecurityTxControl, kSecurityTxIpsec);
    (void)Write(Handle, kSecurityBuffer, kSecurityBufferValue);
    (void)Write(Handle, kSecurityRxControl, 0);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    KEP_IPSEC_SA_TABLE &table = adapter->IpsecSaTable;
    KepDebugPrint(KEP_DEBUG_FLASH, "Initializing IpSec configuration settings:\n");
    (void)_KepTeskEnableIpsecEngines(Handle, table.EnableFlags[0] != 0, table.EnableFlags[1] != 0);
    if (table.EnableFlags[2] != 0) {
        (void)_KepTeskClearIpsecTables(Handle);
    }
    KEP_STATUS result = KEP_SUCCESS;
    uint32_t usedIp = 0;
    const uint32_t count = table.Entries == nullptr ? 0 : KepGetMaxIpsecSaCount(Handle);
    for (uint32_t i = 0; i < count && i < kSpiEntries; i++) {
        KEP_IPSEC_SA_ENTRY &sa = table.Entries[i];
        if (KeyIsZero(sa)) {
            break;
        }
        uint32_t level = 0;
        (void)KepPushDebugMaskIfEnabled(kMaskCategory, kMaskLevel, &level, true);
        _KepTeskStoreTxSa(Handle, sa, i);
        if (ActionOf(sa) == kActionRemove) {
            result = _KepTeskRemoveRxSa(Handle, &usedIp, &sa);
        } else {
            result = _KepTeskAddRxSa(Handle, &usedIp, sa);
            if (result == KEP_INVALID_PARAMETER) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Invalid parameter at index = %d\n", static_cast<int>(i));
            }
        }
        (void)KepPopDebugMaskIfEnabled(kMaskCategory, level);
        KepDebugPrint(KEP_DEBUG_FLASH, "IpSec initialization complete.\n");
    }
    return result;
}

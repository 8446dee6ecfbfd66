// Receive filtering and steering of the 10-gigabit module: receive
// addresses, VLAN filtering, promiscuous and bad-packet reception, Qorvix
// pools, receive-side scaling, five-tuple filters, the EtherType 0x8886
// offload and the three receive filter modes.
#include <cstring>
#include <vector>

#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepos_util.h"
#include "tesk_api.h"
#include "tesk_diag.h"
#include "tesk_diag_filters.h"
#include "tesk_diag_regs.h"
#include "tesk_txrx.h"

using namespace tesk_diag;

namespace {
// Receive addresses and pool types have their first 16 registers in one block and the rest in
// another. The bases of the upper blocks are meant to be indexed with the full number, not with
// the number less 16.
constexpr uint32_t kAddressEntriesLow = 16;
constexpr uint32_t kAddressLow = 0x5400, kAddressHigh = 0xA200, kPoolSelect = 0xA600;
constexpr uint32_t kAddressValid = 0x80000000u, kJ21PoolShift = 18, kJ21PoolMask = 0xFu << 18;
constexpr uint32_t kVlanControl = 0x5088, kVlanTable = 0xA000, kVlanTableDwords = 128;
// Bits 16 to 28 of the VLAN control register survive enabling. The EtherType below them and the
// enable bits above them are rewritten.
constexpr uint32_t kVlanKeep = 0x1FFF0000u, kVlanEthertype = 0x8100, kVlanFilterEnable = 0x40000000u;
constexpr uint32_t kVlanJ21Bit = 0x80000000u, kVlanDisableBits = 0x60000000u;
constexpr uint32_t kQueueVlanStrip = 0x40000000u;
constexpr uint32_t kUnicastPromiscuous = 0x200, kMulticastPromiscuous = 0x100, kBroadcastAccept = 0x400;
constexpr uint32_t kStoreBadPackets = 0x2;
constexpr uint32_t kMultipleQueues = 0x5818, kJ21PoolControl = 0x581C, kRxDmaControl = 0x2F00, kJ21PoolDma = 0x20;
constexpr uint32_t kPoolEnable = 0x51B0, kPoolRxEnableLow = 0x51E0, kPoolRxEnableHigh = 0x51E4;
constexpr uint32_t kPoolTypeLow = 0x5480, kPoolTypeHigh = 0xEA00, kPoolTypeLowCount = 16;
// Each register holds four table entries, so 32 registers make 128 entries and 128 registers make
// 512.
constexpr uint32_t kRssTableLow = 0x5C00, kRssTableHigh = 0xEE80, kRssDwordsLow = 32, kRssDwords = 128;
constexpr uint32_t kRssKey = 0x5C80, kRssKeyWords = 10, kRssEnable = 0x1, kRssFields = 0x338000u;
constexpr uint32_t kRxChecksumControl = 0x5000, kRxChecksumRss = 0x2000;
constexpr uint32_t kTupleSource = 0xE000, kTupleDestination = 0xE200, kTuplePorts = 0xE400, kTupleControl = 0xE600;
constexpr uint32_t kTupleQueue = 0xE800, kTupleQueueBits = 0x0FE00000u, kTupleQueueShift = 21;
constexpr uint32_t kBcnControl = 0x4A90, kBcnConfig = 0x8B00, kBcnEthertype = 0x88860000u;
constexpr uint32_t kFilterModeSia = 0x5B00, kFilterModeOuter = 0x5B80, kFilterModeInner = 0x5B88;
constexpr uint32_t kModeOuter = 0x10000000u, kModeInner = 0x20000000u, kModeSia = 0x40000000u;

// The 40-byte default key of receive-side scaling, first byte lowest.
constexpr uint8_t kRssDefaultKey[40] = {
    0x6D, 0x5A, 0x56, 0xDA, 0x25, 0x5B, 0x0E, 0xC2, 0x41, 0x67, 0x25, 0x3D, 0x43, 0xA3,
    0x8F, 0xB0, 0xD0, 0xCA, 0x2B, 0xCB, 0xAE, 0x7B, 0x30, 0xB4, 0x77, 0xCB, 0x2D, 0xA3,
    0x80, 0x30, 0xF2, 0x0C, 0x6A, 0x42, 0xB7, 0x3B, 0xBE, 0xAC, 0x01, 0xFA,
};

// Each entry takes two registers, hence the step of 8. Entry 15 is at 0x5478 and entry 16 at
// 0xA280, not at 0xA200.
uint32_t AddressLowOf(uint32_t Entry) { return Entry < kAddressEntriesLow ? kAddressLow + 8 * Entry : kAddressHigh + 8 * Entry; }

// The ring control register exists once per receive queue, so a change meant for the adapter has
// to be repeated for each queue in use.
void ForEachRxQueueControl(KEP_ADAPTER_HANDLE Handle, uint32_t Clear, uint32_t Set)
{
    const uint32_t count = KepGetRxQueueCount(Handle);
    for (uint32_t queue = 0; queue < count; queue++) {
        (void)Modify(Handle, TESK_REG_RX_RING(queue) + TESK_RING_CONTROL, Clear, Set);
    }
}
} // namespace

KEP_STATUS _KepTeskSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address, uint32_t Entry)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The last two arguments are fixed, so a caller chooses only the address and its slot. A
    // refusal by the shared code, whatever its reason, is reported as an invalid parameter.
    return tesk_set_rar(hw, Entry, Address, 0, 1) == 0 ? KEP_SUCCESS : KEP_INVALID_PARAMETER;
}

// Address, Pool and Valid are each optional. What Pool receives depends on the MAC: a pool number
// on the J21 and a 64-bit mask with one bit per pool on the others.
KEP_STATUS _KepTeskReadReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, uint64_t *Pool,
                                      bool *Valid)
{
    if (Entry >= KepGetReceiveAddressCount(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    // The address is stored with its first byte lowest. 00:11:22:33:44:55 reads as 0x33221100 in
    // the low register and 0x5544 in the low half of the high one, whose upper bits carry the
    // valid mark and, on the J21, the pool.
    const uint32_t low = Read(Handle, AddressLowOf(Entry)), high = Read(Handle, AddressLowOf(Entry) + 4);
    if (Address != nullptr) {
        for (uint32_t i = 0; i < 4; i++) {
            Address[i] = static_cast<uint8_t>(low >> (8 * i));
        }
        Address[4] = static_cast<uint8_t>(high);
        Address[5] = static_cast<uint8_t>(high >> 8);
    }
    if (Valid != nullptr) {
        *Valid = (high & kAddressValid) != 0;
    }
    if (Pool != nullptr) {
        // The J21 keeps the pool number in bits 18 to 21 of the register just read. Later types
        // need two more reads, which are skipped if the caller does not want the pool.
        if (IsJ21(Handle)) {
            *Pool = (high & kJ21PoolMask) >> kJ21PoolShift;
        } else {
            *Pool = Read(Handle, kPoolSelect + 8 * Entry) |
                    (static_cast<uint64_t>(Read(Handle, kPoolSelect + 8 * Entry + 4)) << 32);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, void *Pool,
                                     void *Valid)
{
    uint64_t pool = 0;
    bool valid = false;
    const KEP_STATUS status = _KepTeskReadReceiveAddress(Handle, Entry, Address, &pool, &valid);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The access layer's entry point hands a 32-bit pool word: the mask's
    // low half goes there, never more than the caller's word.
    if (Pool != nullptr) {
        // For a mask this means that pools 32 to 63 do not show in the result;
        // _KepTeskReadReceiveAddress gives the full 64 bits.
        const uint32_t word = static_cast<uint32_t>(pool);
        std::memcpy(Pool, &word, sizeof(word));
    }
    if (Valid != nullptr) {
        // Exactly sizeof(bool) bytes are written, so a caller with a wider variable must clear it
        // beforehand.
        std::memcpy(Valid, &valid, sizeof(valid));
    }
    return KEP_SUCCESS;
}

bool _KepTeskIsReceiveAddressPresent(KEP_ADAPTER_HANDLE Handle, void *Address, uint32_t Pool)
{
    if (Address == nullptr) {
        return false;
    }
    // These defaults are what counts if the pool query fills in nothing: each pool then stands for
    // itself.
    uint32_t stride = 1;
    bool byDivision = true;
    (void)KepGetQorvixPoolInfo(Handle, nullptr, &stride, &byDivision);
    // A stride of zero would make the divisions and remainders below undefined.
    stride = stride == 0 ? 1 : stride;
    const bool j21 = IsJ21(Handle);
    const uint32_t entries = KepGetReceiveAddressCount(Handle);
    bool examined = false;
    for (uint32_t i = 0; i < entries; i++) {
        uint8_t address[6] = {};
        uint64_t pool = 0;
        bool valid = false;
        if (_KepTeskReadReceiveAddress(Handle, i, address, &pool, &valid) != KEP_SUCCESS) {
            continue;
        }
        bool inPool = false;
        if (j21) {
            // The J21 stores a plain number, which may match the caller's value directly or after
            // reduction by the stride.
            inPool = pool == Pool || pool == Pool % stride;
        } else {
            // With a stride of 2 and division, 5 selects bit 2; with the remainder it selects bit
            // 1. Reducing by 64 keeps the shift within the width of the mask.
            const uint32_t bit = (byDivision ? Pool / stride : Pool % stride) % 64;
            inPool = ((pool >> bit) & 1u) != 0;
        }
        // Until an entry of the wanted pool has been seen, entries outside it are skipped. From
        // then on a valid entry is compared whatever its pool, and an invalid one only if it is in
        // the pool.
        if (!inPool && !(examined && valid)) {
            continue;
        }
        examined = true;
        // An invalid entry may still hold an old address, so the valid bit has to be set for a
        // match.
        if (valid && std::memcmp(address, Address, sizeof(address)) == 0) {
            return true;
        }
    }
    return false;
}

bool _KepTeskIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId)
{
    // One bit per VLAN ID, 32 to a register. ID 100 is bit 4 of register 3, at 0xA00C. The mask
    // folds IDs of 4096 and above back into the 128 registers.
    const uint32_t dword = Read(Handle, kVlanTable + 4 * ((VlanId / 32) & 127));
    return ((dword >> (VlanId % 32)) & 1u) != 0;
}

KEP_STATUS _KepTeskSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    const bool j21 = IsJ21(Handle);
    if (!Enable) {
        (void)Modify(Handle, kVlanControl, kVlanDisableBits | (j21 ? kVlanJ21Bit : 0), 0);
        // Apart from the J21, which has a bit in the VLAN control register for this, tag stripping
        // is switched in the control register of each receive queue.
        if (!j21) {
            ForEachRxQueueControl(Handle, kQueueVlanStrip, 0);
        }
        tesk_hw *hw = _KepTeskGetHw(Handle);
        // Without a hardware structure the table keeps its contents, and the call still reports
        // success, since filtering was already switched off above.
        if (hw != nullptr) {
            (void)tesk_clear_vfta(hw);
        }
        return KEP_SUCCESS;
    }
    // The low half is cleared by the mask before 0x8100 goes in, so an EtherType set earlier
    // cannot mix with it.
    const uint32_t control = (Read(Handle, kVlanControl) & kVlanKeep) | kVlanEthertype | kVlanFilterEnable;
    (void)Write(Handle, kVlanControl, j21 ? control | kVlanJ21Bit : control);
    if (!j21) {
        ForEachRxQueueControl(Handle, 0, kQueueVlanStrip);
    }
    // The whole table is opened first and two registers are then overwritten, so the order
    // matters. Register 1 becomes 0, which shuts out IDs 32 to 63, and register 127 lets only the
    // odd IDs from 4064 to 4095 through.
    for (uint32_t i = 0; i < kVlanTableDwords; i++) {
        (void)Write(Handle, kVlanTable + 4 * i, 0xFFFFFFFFu);
    }
    (void)Write(Handle, kVlanTable + 4, 0);
    (void)Write(Handle, kVlanTable + 4 * (kVlanTableDwords - 1), 0xAAAAAAAAu);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    uint32_t set = 0;
    set |= (Mode & 0x1) != 0 ? kUnicastPromiscuous : 0;
    set |= (Mode & 0x2) != 0 ? kMulticastPromiscuous : 0;
    set |= (Mode & 0x4) != 0 ? kBroadcastAccept : 0;
    // All three bits are cleared before the wanted ones are set, so Mode describes the complete
    // state. Mode 5 sets 0x600, and mode 0 also turns broadcast reception off.
    return Modify(Handle, TESK_REG_RX_FILTER_CONTROL, kUnicastPromiscuous | kMulticastPromiscuous | kBroadcastAccept,
                  set);
}

KEP_STATUS _KepTeskSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return Modify(Handle, TESK_REG_RX_FILTER_CONTROL, kStoreBadPackets, Enable ? kStoreBadPackets : 0);
}

// A MAC type outside the known range is described as one pool with one queue, which keeps the
// counts usable as divisors. Each output may be null.
KEP_STATUS _KepTeskGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *PoolCount, uint32_t *QueuesPerPool,
                                     bool *Flag)
{
    const uint64_t mac = MacTypeOf(Handle);
    uint32_t pools = 1, queues = 1;
    bool flag = true;
    if (mac == KEP_MAC_TYPE_10G_J21) {
        pools = 16;
        queues = 8;
        flag = false;
    } else if (mac >= KEP_MAC_TYPE_10G_J23 && mac <= KEP_MAC_TYPE_10G_J63) {
        // The J63 has the J47's receive pools: the pool set-up gives it the
        // same 64 pool-select bits and, with RSS, two queues a pool, so its
        // queue n belongs to pool n / 2 as on the J47.
        pools = 64;
        queues = 2;
    }
    if (PoolCount != nullptr) {
        *PoolCount = pools;
    }
    if (QueuesPerPool != nullptr) {
        *QueuesPerPool = queues;
    }
    if (Flag != nullptr) {
        *Flag = flag;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskEnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    const bool j21 = IsJ21(Handle);
    // The stored receive-side scaling settings decide how the queues are divided, so they must be
    // in place before this call.
    const KEP_QORVIX_RSS_CONFIGURATION rss = _KepTeskGetAdapter(Handle)->ApiState.QorvixRss;
    // Disabling takes back the pool switches only. The pool assignments of the receive addresses
    // stay in their registers.
    if (!Enable) {
        if (j21) {
            (void)Modify(Handle, kJ21PoolControl, 0x1, 0);
            (void)Modify(Handle, kRxDmaControl, kJ21PoolDma, 0);
        } else {
            (void)Modify(Handle, kMultipleQueues, 0x8, 0);
            (void)Write(Handle, kPoolEnable, 0);
            (void)Write(Handle, kPoolRxEnableLow, 0);
            (void)Write(Handle, kPoolRxEnableHigh, 0);
        }
        return KEP_SUCCESS;
    }
    if (j21) {
        (void)Modify(Handle, kJ21PoolControl, 0x2, 0x1);
        (void)Modify(Handle, kRxDmaControl, 0, kJ21PoolDma);
    } else {
        // These writes replace the whole register, including the field bits that _KepTeskSetupRss
        // adds, so scaling has to be set up after the pools. A mode other than 0, 2 and 4 leaves
        // the register as it was.
        if (rss.Enabled == 0 || rss.Mode == 0) {
            (void)Write(Handle, kMultipleQueues, 0x8);
        } else if (rss.Mode == 4) {
            (void)Write(Handle, kMultipleQueues, 0xA);
        } else if (rss.Mode == 2) {
            (void)Write(Handle, kMultipleQueues, 0xB);
        }
        (void)Write(Handle, kPoolEnable, 1);
        (void)Write(Handle, kPoolRxEnableLow, 0xFFFFFFFFu);
        (void)Write(Handle, kPoolRxEnableHigh, 0xFFFFFFFFu);
    }
    uint32_t pools = 1;
    (void)_KepTeskGetQorvixPoolInfo(Handle, &pools, nullptr, nullptr);
    const uint32_t entries = KepGetReceiveAddressCount(Handle);
    for (uint32_t i = 0; i < entries; i++) {
        // Addresses are dealt out to the pools in turn: with 64 pools, entry 70 belongs to pool 6,
        // and with 16 pools, entry 20 belongs to pool 4.
        const uint32_t pool = i % pools;
        // The J21 branch stores the pool number, the other one a single bit in a pair of
        // registers. Pool 40 is bit 8 of the second register. Both registers of the pair are
        // written, so an earlier assignment disappears.
        if (j21) {
            (void)Modify(Handle, AddressLowOf(i) + 4, 0, pool << kJ21PoolShift);
        } else {
            (void)Write(Handle, kPoolSelect + 8 * i, pool < 32 ? 1u << pool : 0);
            (void)Write(Handle, kPoolSelect + 8 * i + 4, pool >= 32 ? 1u << (pool - 32) : 0);
        }
    }
    if (!j21 && rss.Enabled != 0 && rss.Mode != 0) {
        for (uint32_t i = 0; i < pools; i++) {
            // Pool 15 uses 0x54BC and pool 16 uses 0xEA40. The mode is shifted to the top bits of
            // the register, so 2 becomes 0x40000000 and 4 becomes 0x80000000.
            const uint32_t offset = i < kPoolTypeLowCount ? kPoolTypeLow + 4 * i : kPoolTypeHigh + 4 * i;
            (void)Write(Handle, offset, (rss.Mode & 0xFFu) << 29);
        }
    }
    return KEP_SUCCESS;
}

// Differs from the J21 path of _KepTeskEnableQorvix in two ways: enabling also ends unicast and
// multicast promiscuous reception, and the receive addresses are not assigned to pools.
KEP_STATUS _KepTeskJ21Rev0EnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (!Enable) {
        (void)Modify(Handle, kJ21PoolControl, 0x1, 0);
        (void)Modify(Handle, kRxDmaControl, kJ21PoolDma, 0);
        return KEP_SUCCESS;
    }
    (void)Modify(Handle, TESK_REG_RX_FILTER_CONTROL, kUnicastPromiscuous | kMulticastPromiscuous, 0);
    (void)Modify(Handle, kJ21PoolControl, 0x2, 0x1);
    (void)Modify(Handle, kRxDmaControl, 0, kJ21PoolDma);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *QueueCount, void *TableSize)
{
    uint32_t count = 0;
    KEP_STATUS status = KEP_SUCCESS;
    // Older types report a queue count of 0 with success, and TableSize is then not written, so
    // the caller should set it beforehand.
    if (MacTypeOf(Handle) >= KEP_MAC_TYPE_10G_J23) {
        const KEP_QORVIX_RSS_CONFIGURATION rss = _KepTeskGetAdapter(Handle)->ApiState.QorvixRss;
        count = 16;
        if (TableSize != nullptr) {
            const uint32_t size = 128;
            std::memcpy(TableSize, &size, sizeof(size));
        }
        // Scaling within pools limits the count to the queues of one pool, 2 or 4. Another
        // non-zero mode is an error, but the outputs are still written, with a queue count of 0.
        if (rss.Enabled != 0 && (rss.Mode == 2 || rss.Mode == 4)) {
            count = rss.Mode;
        } else if (rss.Enabled != 0 && rss.Mode != 0) {
            count = 0;
            status = KEP_INVALID_PARAMETER;
        }
    }
    if (QueueCount != nullptr) {
        std::memcpy(QueueCount, &count, sizeof(count));
    }
    return status;
}

void _KepTeskProgramRssRedirectionTable(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t queues = 0;
    (void)KepGetRssHwSpecs(Handle, &queues, nullptr);
    // A count of 0 would be a division by zero below. With 1 instead, the whole table points to
    // queue 0.
    if (queues == 0) {
        queues = 1;
    }
    const uint32_t dwords = J47AndLater(Handle) ? kRssDwords : kRssDwordsLow;
    for (uint32_t i = 0; i < dwords; i++) {
        uint32_t value = 0;
        for (uint32_t j = 0; j < 4; j++) {
            // Entry 4 * i + j goes into byte j, so the queues repeat in order through the table.
            // With 16 queues the first two registers hold 0x03020100 and 0x07060504; with 4 queues
            // each register holds 0x03020100.
            value |= (((4 * i + j) % queues) & 0xFu) << (8 * j);
        }
        (void)Write(Handle, i < kRssDwordsLow ? kRssTableLow + 4 * i : kRssTableHigh + 4 * (i - kRssDwordsLow), value);
    }
}

KEP_STATUS _KepTeskSetupRss(KEP_ADAPTER_HANDLE Handle, uint8_t Enable)
{
    // Writing 0 also removes the pool bits that _KepTeskEnableQorvix put into this register, not
    // just the scaling ones.
    if (Enable == 0) {
        (void)Write(Handle, kMultipleQueues, 0);
        (void)Modify(Handle, kRxChecksumControl, kRxChecksumRss, 0);
        return KEP_SUCCESS;
    }
    // The table is filled and given 100 milliseconds before the enable bit is set further down, so
    // that hashing does not start on an old table.
    _KepTeskProgramRssRedirectionTable(Handle);
    KepDelayMilliseconds(100);
    // The pool set-up may have left 0xA or 0xB here, and both give 5 after the shift. They are
    // kept, because adding the enable bit would turn 0xA, four queues a pool, into 0xB, two queues
    // a pool. Other values get the bit.
    const uint32_t queues = Read(Handle, kMultipleQueues);
    (void)Write(Handle, kMultipleQueues, (((queues >> 1) & 0x7FFFu) == 0x5 ? queues : queues | kRssEnable) | kRssFields);
    // Packs four key bytes into each register, the first in the lowest eight bits, as the order of
    // the table requires.
    for (uint32_t i = 0; i < kRssKeyWords; i++) {
        uint32_t word = 0;
        for (uint32_t j = 0; j < 4; j++) {
            word |= static_cast<uint32_t>(kRssDefaultKey[4 * i + j]) << (8 * j);
        }
        (void)Write(Handle, kRssKey + 4 * i, word);
    }
    return Modify(Handle, kRxChecksumControl, 0, kRxChecksumRss);
}

// Queue and control go first and the addresses and ports last, whereas set-up writes the addresses
// and ports before control and queue.
void _KepTeskClearTupleFilter(KEP_ADAPTER_HANDLE Handle, uint32_t Filter)
{
    (void)Modify(Handle, kTupleQueue + 4 * Filter, kTupleQueueBits, 0);
    (void)Write(Handle, kTupleControl + 4 * Filter, 0);
    (void)Write(Handle, kTupleSource + 4 * Filter, 0);
    (void)Write(Handle, kTupleDestination + 4 * Filter, 0);
    (void)Write(Handle, kTuplePorts + 4 * Filter, 0);
}

KEP_STATUS _KepTeskSetupTupleFilters(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "In function _KepTeskSetupTupleFilters\n");
    const uint32_t count = KepGetFilterCount(Handle, KEP_FILTER_KIND_FIVE_TUPLE);
    // The vector owns the entries for the length of this call, and the configuration only points
    // into it. It has to be as long as the filter count, since the query below fills it through
    // that pointer.
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(count);
    KEP_TUPLE_FILTER_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.Filters = filters.data();
    // A configuration must have been stored on the adapter and must also be readable. Lacking one
    // is an error only when enabling; disabling needs no entries.
    const bool present = _KepTeskGetAdapter(Handle)->ApiState.TupleFilters.Filters != nullptr &&
                         KepGetTupleFilterConfiguration(Handle, &configuration) == KEP_SUCCESS;
    if (!present && Enable) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    // Disabling clears every filter and stops there. Enabling does so only on request, and filters
    // not touched below otherwise keep their earlier registers.
    if (!Enable || configuration.ClearFirst != 0) {
        for (uint32_t j = 0; j < count; j++) {
            _KepTeskClearTupleFilter(Handle, j);
        }
        if (!Enable) {
            return KEP_SUCCESS;
        }
    }
    for (uint32_t j = 0; j < count; j++) {
        const KEP_TUPLE_FILTER_ENTRY &entry = filters[j];
        if (entry.DisabledFlag != 0) {
            _KepTeskClearTupleFilter(Handle, j);
            continue;
        }
        // A source address of 0 marks an unused entry. Its registers are skipped and not cleared,
        // unlike those of an entry with DisabledFlag set.
        if (entry.SourceAddress == 0) {
            continue;
        }
        (void)Write(Handle, kTupleSource + 4 * j, ByteSwap32(entry.SourceAddress));
        (void)Write(Handle, kTupleDestination + 4 * j, ByteSwap32(entry.DestinationAddress));
        (void)Write(Handle, kTuplePorts + 4 * j,
                    (static_cast<uint32_t>(ByteSwap16(entry.DestinationPort)) << 16) | ByteSwap16(entry.SourcePort));
        // Each field is masked so that it cannot reach its neighbour: kind in bits 0 and 1,
        // priority in bits 2 to 4, mask in bits 25 to 29. Kind 1 with priority 1 and no mask gives
        // 0x40000005, or 0xC0000005 with the pool flag.
        uint32_t control = (entry.Kind & 0x3u) | ((entry.Priority & 0x7u) << 2) | ((entry.Mask & 0x1Fu) << 25) |
                           0x40000000u;
        if (entry.PoolFlag != 0) {
            control |= 0x80000000u;
        }
        (void)Write(Handle, kTupleControl + 4 * j, control);
        (void)Modify(Handle, kTupleQueue + 4 * j, kTupleQueueBits, (entry.Queue & 0x7Fu) << kTupleQueueShift);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = KepGetFilterCount(Handle, KEP_FILTER_KIND_FIVE_TUPLE);
    // Without filters the vector would be empty, and the reference to its first element below
    // would be out of range.
    if (count == 0) {
        return KEP_SUCCESS;
    }
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(count);
    KEP_TUPLE_FILTER_ENTRY &first = filters[0];
    first.SourceAddress = 20;
    first.DestinationAddress = 21;
    first.SourcePort = 20;
    first.DestinationPort = 21;
    first.Queue = 1;
    first.Priority = 1;
    first.PoolFlag = 1;
    // The sample entry is filled in but disabled. Run through _KepTeskSetupTupleFilters, this
    // configuration clears all filters and programs none, as the remaining entries have a source
    // address of 0.
    first.DisabledFlag = 1;
    KEP_TUPLE_FILTER_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.Filters = filters.data();
    configuration.ClearFirst = 1;
    return KepSetTupleFilterConfiguration(Handle, &configuration, true);
}

KEP_STATUS _KepTeskSetupEthertype8886Offload(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    // Only enabling is refused on older types. Disabling succeeds there without touching a
    // register.
    if (Enable && MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    // Enabling and disabling change the same bits of the control register. The EtherType written
    // to the configuration register on enabling stays there afterwards.
    if (Enable) {
        (void)Modify(Handle, kBcnControl, 0x800000FFu, 0xFFu);
        (void)Modify(Handle, kBcnConfig, 0, kBcnEthertype);
    } else if (AboveJ21(Handle)) {
        (void)Modify(Handle, kBcnControl, 0x800000FFu, 0);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupReceiveFilterModes(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, bool Enable)
{
    (void)Write(Handle, kFilterModeOuter + 4, 0x7FFFFFFFu);
    (void)Write(Handle, kFilterModeInner + 4, 0x7FFFFFFFu);
    (void)Write(Handle, kFilterModeSia + 4, 0x7FFFFFFFu);
    // The second register of each mode has just been given a value with bit 31 clear, so all three
    // start from the same state. The enabling values below have that bit set.
    if (!Enable) {
        return KEP_SUCCESS;
    }
    // Only one mode is started: if Mode has several bits set, outer comes before inner and inner
    // before SIA. With none of them the call succeeds and starts nothing.
    if ((Mode & kModeOuter) != 0) {
        // The random part is limited to 2 to 31 and placed at bit 18; a random number of 65 gives
        // 65 % 30 + 2 = 7. The register with bit 31 is written last, when the other already holds
        // its value.
        const uint32_t r1 = KepGetRandomNumber();
        (void)Write(Handle, kFilterModeOuter, (r1 % 30 + 2) << 18);
        (void)Write(Handle, kFilterModeOuter + 4, 0x80008909u);
    } else if ((Mode & kModeInner) != 0) {
        // Here the random part runs from 1 to 15 at bit 19, so it is never 0 and stays clear of
        // the fixed bits it is combined with.
        const uint32_t r1 = KepGetRandomNumber();
        (void)Write(Handle, kFilterModeInner, 1);
        (void)Write(Handle, kFilterModeInner + 4, ((r1 % 15 + 1) << 19) | 0x80003263u);
    } else if ((Mode & kModeSia) != 0) {
        // Three separate draws keep the parts independent: a number from 2 to 29 at bit 18 and one
        // random bit each at 16 and 17.
        const uint32_t r1 = KepGetRandomNumber();
        const uint32_t r2 = KepGetRandomNumber();
        const uint32_t r3 = KepGetRandomNumber();
        (void)Write(Handle, kFilterModeSia, ((r1 % 28 + 2) << 18) | ((r2 % 2) << 16) | ((r3 % 2) << 17));
        (void)Write(Handle, kFilterModeSia + 4, 0x80000000u);
    }
    return KEP_SUCCESS;
}

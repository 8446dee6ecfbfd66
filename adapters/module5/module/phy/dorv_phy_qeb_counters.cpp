// The QEB PHY's counters (reset, cleared and accumulated into the adapter's
// 64-bit totals), its lane status bits and the KR training logs of a lane.
#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "kepqeb.h"

namespace {
constexpr uint32_t kPcsDevice = 3;
constexpr uint32_t kLineDevice = 4;
constexpr uint16_t kBlockReset = 0x4040;
constexpr uint16_t kBlockResetBusy = 0x0040;
// The polls follow each other without a delay, so the time allowed for a reset is that of 20
// register reads.
constexpr uint32_t kResetPolls = 20;
constexpr uint16_t kCounterMode = 0x0001;
// The low two bits of a counter block's control register form the mode field; counting needs them
// to read 01.
constexpr uint16_t kCounterModeMask = 0x0003;
constexpr KEP_SBUS_INTERRUPT kKrLogRead = {2, 0x3D0000, 0x3D00FF};

struct Reg {
    uint32_t Device;
    uint32_t Register;
};

const Reg kBlocks[] = {{3, 0x8100}, {3, 0x9010}, {3, 0xA010}, {3, 0xB010}, {3, 0xA210},
                       {3, 0xB210}, {3, 0xA410}, {3, 0xB410}, {3, 0xA610}, {3, 0xB610}};
const uint32_t kClearedRegisters[] = {0xF644, 0xF645, 0xF646, 0xF685, 0xF684};
const uint32_t kLineErrorRegisters[] = {0xF60B, 0xF605, 0xF684, 0xF685};
const uint32_t kHostErrorRegisters[] = {0xF60A, 0xF603, 0xF604, 0xF607, 0xF644, 0xF645, 0xF646};
// The order is part of the result: entry i supplies bits 2i and 2i + 1 of the lane status word, so
// moving or inserting an entry shifts the meaning of later bits.
const Reg kLaneStatus[] = {{1, 0x0008}, {3, 0x8001}, {3, 0x8003}, {3, 0x8005}, {3, 0x9001}, {3, 0x9002}, {3, 0x9003},
                           {3, 0xA000}, {3, 0xA001}, {3, 0xA002}, {3, 0xA200}, {3, 0xA201}, {3, 0xA202}, {3, 0xA400},
                           {3, 0xA401}, {3, 0xA402}, {3, 0xA600}, {3, 0xA601}, {3, 0xA602}};
// 19 entries fill bits 0 to 37 of the 64-bit result. The assertion makes a change to the table,
// and with it to the bit layout, a deliberate one.
static_assert(sizeof kLaneStatus / sizeof kLaneStatus[0] == 19, "19 lane status registers");

// Sets the block's reset bits and waits for bit 6 to clear.
KEP_STATUS ResetBlock(KEP_ADAPTER_HANDLE Handle, const Reg &Block)
{
    KEP_STATUS status = _KepDorvQebModify(Handle, Block.Device, Block.Register, 0, kBlockReset);
    // A failed read ends the loop through its condition. After the loop, a status that is still
    // success can therefore only mean that the busy bit never cleared, which is reported as a
    // timeout.
    for (uint32_t poll = 0; status == KEP_SUCCESS && poll < kResetPolls; poll++) {
        uint16_t value = 0;
        status = _KepDorvReadPhyRegister16Ex(Handle, Block.Device, Block.Register, &value);
        if (status == KEP_SUCCESS && (value & kBlockResetBusy) == 0) {
            return KEP_SUCCESS;
        }
    }
    return status != KEP_SUCCESS ? status : KEP_STATUS_TIMEOUT;
}

// The counter block by the MAC link speed: 40G 0xA010 on both devices,
// 10G 0x8100, 20G 0xB010, else 0x9010 on the line device and 0xA010 on
// the PCS device.
uint32_t BlockBase(uint32_t Speed, uint32_t Device)
{
    if (Speed == 0x80) {
        return 0xA010;
    }
    if (Speed == 0x4000) {
        return 0x8100;
    }
    if (Speed == 0x20) {
        return 0xB010;
    }
    return Device == kLineDevice ? 0x9010 : 0xA010;
}

// A 48-bit counter of three registers, low word first.
KEP_STATUS Read48(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint64_t *Value)
{
    *Value = 0;
    // Word i lands at bit 16 * i: the register values 0x0005, 0x0001, 0x0000 give 0x10005. The
    // cast to 64 bits comes before the shift, since shifting a 32-bit value by 32 would be
    // undefined.
    for (uint32_t i = 0; i < 3; i++) {
        uint16_t word = 0;
        KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, Device, Register + i, &word);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Value |= static_cast<uint64_t>(word) << (16 * i);
    }
    return KEP_SUCCESS;
}

// Adds the block's counters at the offsets to Totals, then reads the
// error registers (which clear on read).
template <size_t N>
KEP_STATUS Collect(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Counters, uint64_t *Totals,
                   const uint32_t (&Errors)[N])
{
    // The speed comes from the adapter's stored link information and is not read from the PHY
    // here, so that information has to be current for the right block to be chosen.
    uint32_t base = BlockBase(_KepDorvHw(Handle)->link_info.link_speed, Device);
    uint16_t control = 0;
    KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, Device, base, &control);
    // The mode is written only when it differs, and the control register's other bits are kept.
    if (status == KEP_SUCCESS && (control & kCounterModeMask) != kCounterMode) {
        status = _KepDorvWritePhyRegister16Ex(Handle, Device, base,
                                              static_cast<uint16_t>((control & ~kCounterModeMask) | kCounterMode));
    }
    for (uint32_t i = 0; status == KEP_SUCCESS && i < Counters; i++) {
        uint64_t value = 0;
        // The block's base register is its control register, and the counters start 0x11 above it,
        // three registers each. With base 0x8100, counter 1 is read from 0x8114, 0x8115 and
        // 0x8116.
        status = Read48(Handle, Device, base + 0x11 + 3 * i, &value);
        Totals[i] += value;
    }
    // The values are dropped because the reads matter only for their clearing effect. After an
    // earlier failure the loop still runs but reads nothing, so the first error is the one
    // returned.
    for (uint32_t reg : Errors) {
        uint16_t value = 0;
        if (status == KEP_SUCCESS) {
            status = _KepDorvQebRead(Handle, reg, &value);
        }
    }
    return status;
}
} // namespace

// Clears the hardware before the software totals. If a block reset or register write fails, the
// function returns with the totals untouched, although some blocks may already be reset.
KEP_STATUS _KepDorvQebClearStatiscs(KEP_ADAPTER_HANDLE Handle)
{
    for (const Reg &block : kBlocks) {
        KEP_STATUS status = ResetBlock(Handle, block);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    for (uint32_t reg : kClearedRegisters) {
        KEP_STATUS status = _KepDorvQebWrite(Handle, reg, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    for (uint64_t &total : _KepDorvHw(Handle)->qeb_counters) {
        total = 0;
    }
    return KEP_SUCCESS;
}

// The totals share one array: entries 0 and 1 belong to the line side, entries 2 to 4 to the host
// side. With both flags the line side goes first, and its failure skips the host side. With
// neither flag nothing is read and the result is success.
KEP_STATUS _KepDorvQebGetTxRxStatistics(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    uint64_t *totals = _KepDorvHw(Handle)->qeb_counters;
    KEP_STATUS status = KEP_SUCCESS;
    if ((Flags & DORV_QEB_STATS_LINE) != 0) {
        status = Collect(Handle, kLineDevice, 2, totals, kLineErrorRegisters);
    }
    if (status == KEP_SUCCESS && (Flags & DORV_QEB_STATS_HOST) != 0) {
        status = Collect(Handle, kPcsDevice, 3, totals + 2, kHostErrorRegisters);
    }
    return status;
}

// Packs two bits from each status register into one word. A failed read discards what was gathered
// and returns 0, which is also the result when none of the bits is set.
uint64_t _KepDorvQebGetLaneStatusBits(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t bits = 0;
    for (uint32_t i = 0; i < sizeof kLaneStatus / sizeof kLaneStatus[0]; i++) {
        uint16_t value = 0;
        if (_KepDorvReadPhyRegister16Ex(Handle, kLaneStatus[i].Device, kLaneStatus[i].Register, &value) !=
            KEP_SUCCESS) {
            return 0;
        }
        // Bit 11 of the register goes to the even position and bit 10 to the odd one. For entry 2,
        // a value of 0x0800 sets bit 4 of the result and 0x0400 sets bit 5.
        bits |= static_cast<uint64_t>(value >> 11 & 1) << (2 * i);
        bits |= static_cast<uint64_t>(value >> 10 & 1) << (2 * i + 1);
    }
    return bits;
}

// Fills 37 words in a fixed order: 24 from the three offset groups, 8 from 0xD300 on, then 5
// single registers. Failed reads do not change the status, so success means only that the
// parameters were valid.
KEP_STATUS _KepDorvQebGetKrTrainingLogs(KEP_ADAPTER_HANDLE Handle, uint32_t Lane, DORV_QEB_KR_TRAINING_LOG *Log)
{
    if (Log == nullptr || Lane >= DORV_QEB_FEC_LANES) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t n = 0;
    // Each call appends one word through the shared index n, so the order of the calls below is
    // the layout of the log. Lanes count from 0 while the SBus receiver number passed here starts
    // at 1.
    auto read = [&](uint16_t Address) {
        uint16_t reply = 0;
        (void)_KepSbusSendInterrupt(Handle, Lane + 1, kKrLogRead, Address, &reply); // a failed word stays 0
        Log->Word[n++] = reply;
    };
    const uint16_t offsets[] = {0x000, 0x100, 0x200};
    for (uint16_t off : offsets) {
        for (uint16_t address = 0xD008; address <= 0xD00F; address++) {
            // The offset only sets bits 8 and 9, which are clear in the base addresses, so OR
            // works as addition: 0xD008 becomes 0xD108 and then 0xD208.
            read(static_cast<uint16_t>(address | off));
        }
    }
    for (uint16_t address = 0xD300; address <= 0xD307; address++) {
        read(address);
    }
    const uint16_t last[] = {0xD004, 0xD005, 0xD006, 0xD003, 0xD002};
    for (uint16_t address : last) {
        read(address);
    }
    return KEP_SUCCESS;
}

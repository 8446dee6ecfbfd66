// Register access of the 100-gigabit time-sync hardware: the PHY registers
// of PHY model 2 (per port and per quad, on sideband destinations 2-4),
// their 64- and 40-bit pairs, and the 32-bit addressed registers of PHY
// model 1, all as sideband messages.
#include "sivo_debug.h"
#include "sivo_ptp_hw.h"
#include "sivo_osdep.h"
#include "sivo_service_cmds.h"

namespace {

// Turns port, quad and raw register accesses into sideband messages. The port and quad calls first
// check their number and work out a destination and a 32-bit address, then all go through
// SendMessage. Wide values are split over two registers four bytes apart and moved as two
// messages, low half first; their offsets must be in the list for that width. A lock argument is
// handed down unchanged to the sideband call, and the variants without one pass true.
constexpr uint8_t kDestFirst = 2;
constexpr uint8_t kPortsPerPhy = 8;
constexpr uint8_t kPortsPerBlock = 4;
constexpr uint32_t kPortBaseLow = 0x80000;
constexpr uint32_t kPortBaseHigh = 0x106000;
constexpr uint32_t kPortStride = 0x2000;
constexpr uint32_t kQuadBaseEven = 0x94000;
constexpr uint32_t kQuadBaseOdd = 0x114000;
constexpr uint16_t kSbqFlags = 0x0400;
// Number of value bits kept in the low register of a pair: 8 for the 40-bit kind, leaving 32 for
// the high register, and 32 for the 64-bit kind.
constexpr uint32_t kLowBits40 = 8;
constexpr uint32_t kLowBits64 = 32;
constexpr uint32_t kLowMask40 = 0xFF;

// The 64-bit and 40-bit register pairs of a port (low register offsets).
constexpr uint16_t kPairs64[] = {P_REG_TOTAL_TX_OFFSET_L, P_REG_TX_TIMER_INC_PRE_L, P_REG_TOTAL_RX_OFFSET_L,
                                 P_REG_RX_TIMER_INC_PRE_L, P_REG_UIX66_10G_40G_L,   P_REG_UIX66_25G_100G_L,
                                 P_REG_TX_CAPTURE_L,       P_REG_TX_OV_A_L,         P_REG_TX_OV_B_L,
                                 P_REG_RX_CAPTURE_L,       P_REG_RX_OV_A_L,         P_REG_RX_OV_B_L};
constexpr uint16_t kPairs40[] = {P_REG_TIMETUS_L,         P_REG_PAR_RX_TUS_L,      P_REG_PAR_TX_TUS_L,
                                 P_REG_PCS_RX_TUS_L,      P_REG_PCS_TX_TUS_L,      P_REG_DESK_PAR_RX_TUS_L,
                                 P_REG_DESK_PAR_TX_TUS_L, P_REG_DESK_PCS_RX_TUS_L, P_REG_DESK_PCS_TX_TUS_L};

// The array is taken by reference so its length N is deduced and a list can grow without other
// changes. The wide calls test the offset here before sending anything, because the two kinds
// split their bits differently.
template <size_t N>
bool IsPair(const uint16_t (&pairs)[N], uint16_t low)
{
    for (uint16_t pair : pairs) {
        if (pair == low) {
            return true;
        }
    }
    return false;
}

// For a write, data is only read; for a read, it is filled in only when the message succeeds, so a
// caller's value survives a failure.
sivo_status SendMessage(sivo_hw *hw, uint8_t dest, uint8_t opcode, uint32_t address, uint32_t *data, bool lock)
{
    sivo_sbq_msg_input msg = {};
    msg.dest_dev = dest;
    msg.opcode = opcode;
    // Address 0x104000 is sent as low part 0x4000 and high part 0x10.
    msg.msg_addr_low = static_cast<uint16_t>(address & 0xFFFF);
    msg.msg_addr_high = address >> 16;
    msg.data = opcode == SIVO_SBQ_MSG_WRITE ? *data : 0;
    const sivo_status status = sivo_sbq_rw_reg_lp(hw, &msg, kSbqFlags, lock);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to send message to PHY, err %d\n", status);
        return status;
    }
    if (opcode == SIVO_SBQ_MSG_READ) {
        *data = msg.data;
    }
    return SIVO_SUCCESS;
}

// Ports 0-7 go to destination 2, 8-15 to 3 and those from 16 up to 4. Within a group of eight, the
// first four ports count upward from the low base and the other four downward from the high base.
// Port 13 has p = 5, so it uses destination 3 and address 0x106000 - 0x2000 = 0x104000 plus the
// offset. A port at or above ptp_lports is refused before any output is written.
sivo_status PortAddress(sivo_hw *hw, uint8_t port, uint16_t offset, uint8_t *dest, uint32_t *address)
{
    if (port >= hw->ptp_lports) {
        return SIVO_ERR_PARAM;
    }
    *dest = static_cast<uint8_t>(kDestFirst + (port < 16 ? port / kPortsPerPhy : 2));
    const uint32_t p = port % kPortsPerPhy;
    *address = p < kPortsPerBlock ? kPortBaseLow + offset + kPortStride * p
                                  : kPortBaseHigh + offset - kPortStride * (p - kPortsPerBlock);
    return SIVO_SUCCESS;
}

// The parity of the quad picks the base address. The destination moves with the quad only when
// switch_mode is set and bmsm_mode is not: quad 3 then uses destination 3, otherwise 2, with base
// 0x114000 in both cases.
sivo_status QuadAddress(sivo_hw *hw, uint8_t quad, uint16_t offset, uint8_t *dest, uint32_t *address)
{
    if (quad > SIVO_PTP_MAX_QUAD) {
        return SIVO_ERR_PARAM;
    }
    *dest = kDestFirst;
    if (hw->switch_mode != 0 && hw->bmsm_mode == 0) {
        *dest = static_cast<uint8_t>(kDestFirst + quad / 2);
    }
    *address = (quad % 2 == 0 ? kQuadBaseEven : kQuadBaseOdd) + offset;
    return SIVO_SUCCESS;
}

} // namespace

sivo_status sivo_read_phy_reg(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t *val)
{
    uint8_t dest = 0;
    uint32_t address = 0;
    const sivo_status status = PortAddress(hw, port, offset, &dest, &address);
    return status != SIVO_SUCCESS ? status : SendMessage(hw, dest, SIVO_SBQ_MSG_READ, address, val, true);
}

// val is this function's own copy, so its address can be passed on to SendMessage, which takes a
// pointer for both directions.
sivo_status sivo_write_phy_reg_lp(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t val, bool lock)
{
    uint8_t dest = 0;
    uint32_t address = 0;
    const sivo_status status = PortAddress(hw, port, offset, &dest, &address);
    return status != SIVO_SUCCESS ? status : SendMessage(hw, dest, SIVO_SBQ_MSG_WRITE, address, &val, lock);
}

sivo_status sivo_write_phy_reg(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t val)
{
    return sivo_write_phy_reg_lp(hw, port, offset, val, true);
}

sivo_status sivo_read_quad_reg(sivo_hw *hw, uint8_t quad, uint16_t offset, uint32_t *val)
{
    uint8_t dest = 0;
    uint32_t address = 0;
    const sivo_status status = QuadAddress(hw, quad, offset, &dest, &address);
    return status != SIVO_SUCCESS ? status : SendMessage(hw, dest, SIVO_SBQ_MSG_READ, address, val, true);
}

sivo_status sivo_write_quad_reg(sivo_hw *hw, uint8_t quad, uint16_t offset, uint32_t val)
{
    uint8_t dest = 0;
    uint32_t address = 0;
    const sivo_status status = QuadAddress(hw, quad, offset, &dest, &address);
    return status != SIVO_SUCCESS ? status : SendMessage(hw, dest, SIVO_SBQ_MSG_WRITE, address, &val, true);
}

namespace {
// Stops after a failed low read, leaving high untouched; if the high read fails, low has already
// been filled in. ReadWide combines the halves only when both succeeded.
sivo_status ReadPair(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint32_t *low, uint32_t *high)
{
    const uint16_t high_addr = static_cast<uint16_t>(low_addr + 4);
    sivo_status status = sivo_read_phy_reg(hw, port, low_addr, low);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read from low register 0x%08x\n, err %d\n", low_addr, status);
        return status;
    }
    status = sivo_read_phy_reg(hw, port, high_addr, high);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read from high register 0x%08x\n, err %d\n", high_addr,
                         status);
    }
    return status;
}
} // namespace

namespace {
// A register pair read as one value of Width ("64b", "40b"): the high
// register's bits above the low register's LowBits.
template <size_t N>
sivo_status ReadWide(sivo_hw *hw, uint8_t port, uint16_t low_addr, const uint16_t (&pairs)[N], const char *width,
                     uint32_t low_bits, uint64_t *val)
{
    // An offset from the other width's list is refused too, since its halves would be joined at
    // the wrong bit.
    if (!IsPair(pairs, low_addr)) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Invalid %s register addr 0x%08x\n", width, low_addr);
        return SIVO_ERR_PARAM;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    const sivo_status status = ReadPair(hw, port, low_addr, &low, &high);
    if (status == SIVO_SUCCESS) {
        // The mask is built in 64 bits because a shift by 32 would be undefined on a 32-bit value.
        // For the 40-bit kind, high 0x136E44F and low 0xAB join to 0x136E44FAB; stray bits above
        // bit 7 of the low register are dropped.
        const uint64_t low_mask = (uint64_t{1} << low_bits) - 1;
        *val = static_cast<uint64_t>(high) << low_bits | (low & low_mask);
    }
    return status;
}
} // namespace

sivo_status sivo_read_phy_reg64(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t *val)
{
    return ReadWide(hw, port, low_addr, kPairs64, "64b", kLowBits64, val);
}

sivo_status sivo_read_phy_reg40(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t *val)
{
    return ReadWide(hw, port, low_addr, kPairs40, "40b", kLowBits40, val);
}

namespace {
// The halves are two separate writes. When the second fails, the low register already holds its
// new value, so the pair must be written again as a whole.
sivo_status WritePair(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint32_t low, uint32_t high, bool lock)
{
    const uint16_t high_addr = static_cast<uint16_t>(low_addr + 4);
    sivo_status status = sivo_write_phy_reg_lp(hw, port, low_addr, low, lock);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write to low register 0x%08x\n, err %d\n", low_addr, status);
        return status;
    }
    status = sivo_write_phy_reg_lp(hw, port, high_addr, high, lock);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write to high register 0x%08x\n, err %d\n", high_addr,
                         status);
    }
    return status;
}
} // namespace

// The lock choice applies to each of the two messages separately, not to the pair as one unit.
sivo_status sivo_write_phy_reg64_lp(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val, bool lock)
{
    if (!IsPair(kPairs64, low_addr)) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Invalid 64b register addr 0x%08x\n", low_addr);
        return SIVO_ERR_PARAM;
    }
    return WritePair(hw, port, low_addr, static_cast<uint32_t>(val), static_cast<uint32_t>(val >> 32), lock);
}

sivo_status sivo_write_phy_reg64(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val)
{
    return sivo_write_phy_reg64_lp(hw, port, low_addr, val, true);
}

// Puts the low 8 bits in the low register and the next 32 in the high one: 0x136E44FAB is written
// as 0xAB and 0x136E44F. Bits from 40 upward are lost in the cast, so the value must be below
// 2^40.
sivo_status sivo_write_phy_reg40(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val)
{
    if (!IsPair(kPairs40, low_addr)) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Invalid 40b register addr 0x%08x\n", low_addr);
        return SIVO_ERR_PARAM;
    }
    return WritePair(hw, port, low_addr, static_cast<uint32_t>(val & kLowMask40),
                     static_cast<uint32_t>(val >> kLowBits40), true);
}

// The address goes out as given, to destination 2, with no port or quad calculation and no range
// check; the caller must supply the full register address. The write below works the same way.
sivo_status sivo_read_ptp_reg(sivo_hw *hw, uint32_t addr, uint32_t *val, bool lock)
{
    return SendMessage(hw, kDestFirst, SIVO_SBQ_MSG_READ, addr, val, lock);
}

sivo_status sivo_write_ptp_reg(sivo_hw *hw, uint32_t addr, uint32_t val, bool lock)
{
    return SendMessage(hw, kDestFirst, SIVO_SBQ_MSG_WRITE, addr, &val, lock);
}

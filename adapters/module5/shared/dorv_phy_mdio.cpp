// Direct MDIO access to external PHYs through the MDIO command and data
// registers of the function's MDIO port.
#include "dorv_osdep.h"
#include "dorv_phy.h"
#include "dorv_type.h"

namespace {
// Drives MDIO transactions by writing a command word and polling the same register until its busy
// bit clears. The clause 22 functions need one transaction; the clause 45 functions need two, the
// first to set the register address. The generic read and write choose between them by device ID.
// All register accesses go to the port in func_caps.mdio_port_num, so that field must be filled in
// before a call.
constexpr uint32_t kBusy = 0x40000000u;
constexpr uint32_t kPolls = 1000;
constexpr uint32_t kPollUs = 10;
// Each of the five operation codes has bit 30 set, the same bit as kBusy, so writing a command
// also raises the busy flag that Run waits on.
constexpr uint32_t kClause22Read = 0x58u << 24;
constexpr uint32_t kClause22Write = 0x54u << 24;
constexpr uint32_t kClause45Address = 0xC0u << 24;
constexpr uint32_t kClause45Read = 0xCCu << 24;
constexpr uint32_t kClause45Write = 0xC4u << 24;
constexpr uint32_t kAddressBits = 0x1Fu;

uint32_t Port(struct dorv_hw *hw) { return hw->func_caps.mdio_port_num; }

// The PHY address goes to bits 21-25 and the device or register number to bits 16-20, each cut to
// 5 bits. A clause 22 read of register 2 on PHY 1 gives 0x58000000 | 0x00200000 | 0x00020000 =
// 0x58220000. The low 16 bits stay free for the clause 45 register address.
uint32_t Command(uint32_t op, uint8_t phy_addr, uint32_t device_or_reg)
{
    return op | (static_cast<uint32_t>(phy_addr & kAddressBits) << 21) | ((device_or_reg & kAddressBits) << 16);
}

// Gives up after 1000 polls 10 microseconds apart, about 10 ms of delay. A null failure text makes
// the time-out silent; the status is returned either way.
dorv_status Run(struct dorv_hw *hw, uint32_t command, const char *failure)
{
    dorv_wr32(hw, DORV_MDIO_COMMAND(Port(hw)), command);
    for (uint32_t i = 0; i < kPolls; i++) {
        if ((dorv_rd32(hw, DORV_MDIO_COMMAND(Port(hw))) & kBusy) == 0) {
            return DORV_SUCCESS;
        }
        dorv_usec_delay(kPollUs);
    }
    if (failure != nullptr) {
        dorv_debug_print(hw, DORV_DEBUG_PHY, "%s", failure);
    }
    return DORV_ERR_TIMEOUT;
}

const char kCantWrite[] = "PHY: Can't write command to external PHY.\n";
const char kCantRead[] = "PHY: Can't read register value from external PHY.\n";

enum Clause { kNone, kClause22, kClause45 };

// A new device ID must be added here before the generic read and write accept it.
Clause ClauseOf(uint16_t device_id)
{
    switch (device_id) {
    case 0x0DD2: case 0x101F: case 0x1586: case 0x1589: case 0x158A: case 0x158B: case 0x15FF: case 0x37D2:
        return kClause45;
    case 0x37D1:
        return kClause22;
    default:
        return kNone;
    }
}
} // namespace

dorv_status dorv_read_phy_register_clause22(struct dorv_hw *hw, uint16_t reg, uint8_t phy_addr, uint16_t *value)
{
    // Only the low 5 bits of reg reach the command, so register 0x21 would address register 1.
    dorv_status status = Run(hw, Command(kClause22Read, phy_addr, reg), kCantWrite);
    if (status == DORV_SUCCESS) {
        *value = static_cast<uint16_t>(dorv_rd32(hw, DORV_MDIO_DATA(Port(hw))) >> 16);
    }
    return status;
}

dorv_status dorv_write_phy_register_clause22(struct dorv_hw *hw, uint16_t reg, uint8_t phy_addr, uint16_t value)
{
    // The data register is loaded first, because writing the command starts the transaction that
    // sends it.
    dorv_wr32(hw, DORV_MDIO_DATA(Port(hw)), value);
    return Run(hw, Command(kClause22Write, phy_addr, reg), nullptr);
}

dorv_status dorv_read_phy_register_clause45(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr,
                                            uint16_t *value)
{
    // The address cycle selects the register within the device given by page. The read cycle
    // carries no register number, so it depends on this one having completed.
    dorv_status status = Run(hw, Command(kClause45Address, phy_addr, page) | reg, kCantWrite);
    if (status == DORV_SUCCESS) {
        status = Run(hw, Command(kClause45Read, phy_addr, page), kCantRead);
    }
    // Read data arrives in the upper half of the data register, while writes put theirs in the
    // lower half. *value is left alone when either cycle fails.
    if (status == DORV_SUCCESS) {
        *value = static_cast<uint16_t>(dorv_rd32(hw, DORV_MDIO_DATA(Port(hw))) >> 16);
    }
    return status;
}

dorv_status dorv_write_phy_register_clause45(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr,
                                             uint16_t value)
{
    dorv_status status = Run(hw, Command(kClause45Address, phy_addr, page) | reg, kCantWrite);
    if (status != DORV_SUCCESS) {
        return status;
    }
    dorv_wr32(hw, DORV_MDIO_DATA(Port(hw)), value);
    return Run(hw, Command(kClause45Write, phy_addr, page), nullptr);
}

dorv_status dorv_read_phy_register(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr, uint16_t *value)
{
    switch (ClauseOf(hw->device_id)) {
    case kClause45:
        return dorv_read_phy_register_clause45(hw, page, reg, phy_addr, value);
    case kClause22:
        // Clause 22 has no device number, so page is ignored here and in the write below.
        return dorv_read_phy_register_clause22(hw, reg, phy_addr, value);
    default:
        return DORV_ERR_UNKNOWN_PHY;
    }
}

dorv_status dorv_write_phy_register(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr, uint16_t value)
{
    switch (ClauseOf(hw->device_id)) {
    case kClause45:
        return dorv_write_phy_register_clause45(hw, page, reg, phy_addr, value);
    case kClause22:
        return dorv_write_phy_register_clause22(hw, reg, phy_addr, value);
    default:
        return DORV_ERR_UNKNOWN_PHY;
    }
}

uint8_t dorv_get_phy_address(struct dorv_hw *hw, uint8_t dev_num)
{
    uint32_t select = dorv_rd32(hw, DORV_MDIO_ADDRESS_SELECT(Port(hw)));
    // The 5-bit addresses start at bit 5: dev_num 0 takes bits 5-9 and dev_num 2 shifts by 15 to
    // take bits 15-19. Indexes 0 to 4 give whole fields.
    return static_cast<uint8_t>((select >> (5u * (dev_num + 1u))) & kAddressBits);
}

// The J63 commands that reach the board's link topology through the
// firmware: node lookup, I2C and MDIO transactions, the port
// identification LED, the plugged module's EEPROM and the SPDM
// certificate services. Descriptor byte n is parameter byte n - 16.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kepadminq.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

// Turns requests about parts on the board into firmware commands and unpacks the answers. A
// command here checks its arguments, builds a descriptor on the stack, fills parameter bytes by
// offset and hands it to tesk_aci_send_cmd. Short answers come back in that same descriptor,
// overwriting request bytes, so they are read only after a successful send; module EEPROM and
// certificate data travel in a separate buffer. I2C and MDIO each share one descriptor builder
// between read and write, which keeps both directions on one layout. The code keeps no state of
// its own between calls.
constexpr uint32_t kTopoAddr = 0;      // bytes 16-21
constexpr uint32_t kTopoHandle = 4;    // bytes 20-21
constexpr uint32_t kTopoPart = 6;      // byte 22
constexpr uint32_t kTopoNodeType = 2;  // byte 18
constexpr uint32_t kTopoIndex = 3;     // byte 19
constexpr uint32_t kI2cRegAddr = 6;    // bytes 22-23
constexpr uint32_t kI2cLength = 8;     // byte 24
constexpr uint32_t kI2cBusAddr = 10;   // bytes 26-27
constexpr uint32_t kI2cWriteData = 12; // bytes 28-31
constexpr uint32_t kI2cReadData = 0;   // answer from byte 16
// Only the low four bits of a length count bytes: 0x84 means 4 bytes, and the largest count is 15.
constexpr uint8_t kI2cLengthMask = 0x0F;
// Write data starts at parameter byte 12 of 16, so four bytes are all that fit in the descriptor.
constexpr uint8_t kI2cMaxWrite = 4;
constexpr uint32_t kMdioDevice = 6;    // byte 22
constexpr uint32_t kMdioBusFunc = 7;   // byte 23
constexpr uint32_t kMdioRegister = 8;  // bytes 24-25
constexpr uint32_t kMdioValue = 10;    // bytes 26-27
constexpr uint8_t kMdioModeFlag = 0x40;
constexpr uint8_t kMdioClause22 = 0x20;
// Device numbers must stay below 32 because the two mode flags sit in bits 5 and 6 of the same
// byte. Device 32 added to 0x20 would give 0x40, which is the other mode with device 0.
constexpr uint8_t kMdioMaxDevice = 32;
constexpr uint32_t kLedPort = 0, kLedValid = 1, kLedIdentify = 2;
constexpr uint32_t kSffPortLow = 0, kSffPortHigh = 1, kSffAccess = 2, kSffMemAddr = 4, kSffPage = 7;
constexpr uint16_t kSffMaxAddress = 256;
constexpr uint32_t kSpdmSlot = 0, kSpdmSlotSpare = 1;

// Fills parameter bytes 0 to 5. The I2C and MDIO fields start at byte 6, so the builders can add
// them without disturbing the address.
void PutAddress(KEP_ADMINQ_DESCRIPTOR *desc, const tesk_aci_link_topo_addr *addr)
{
    KepAdminQSetParameter8(desc, kTopoAddr + 0, addr->lport);
    KepAdminQSetParameter8(desc, kTopoAddr + 1, addr->lport_valid);
    KepAdminQSetParameter8(desc, kTopoAddr + 2, addr->node_type_ctx);
    KepAdminQSetParameter8(desc, kTopoAddr + 3, addr->index);
    KepAdminQSetParameter16(desc, kTopoAddr + 4, addr->handle);
}

// Copies the raw parameter block unchanged, so the caller's array must hold TESK_TOPO_PARAM_BYTES
// bytes laid out by the kTopo offsets.
void PutParams(KEP_ADMINQ_DESCRIPTOR *desc, const uint8_t *params)
{
    for (uint32_t i = 0; i < TESK_TOPO_PARAM_BYTES; i++) {
        KepAdminQSetParameter8(desc, i, params[i]);
    }
}

// The MDIO descriptor both directions share.
void MdioDescriptor(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode, const tesk_aci_link_topo_addr *addr,
                    uint8_t mdio_dev, bool mode, uint16_t reg)
{
    tesk_aci_init_direct_desc(desc, opcode);
    PutAddress(desc, addr);
    // The flag is added to the device number: device 3 becomes 0x43 when mode is true and 0x23
    // when it is false. This relies on the callers' range check, since a larger number would carry
    // into the flag bits.
    KepAdminQSetParameter8(desc, kMdioDevice, static_cast<uint8_t>(mdio_dev + (mode ? kMdioModeFlag : kMdioClause22)));
    KepAdminQSetParameter8(desc, kMdioBusFunc, static_cast<uint8_t>(hw->bus.func));
    KepAdminQSetParameter16(desc, kMdioRegister, reg);
}

// The I2C descriptor both directions share.
void I2cDescriptor(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode, const tesk_aci_link_topo_addr *addr,
                   uint16_t bus_addr, uint16_t reg_addr, uint8_t length)
{
    tesk_aci_init_direct_desc(desc, opcode);
    PutAddress(desc, addr);
    KepAdminQSetParameter16(desc, kI2cRegAddr, reg_addr);
    // The whole length byte goes to the firmware, including the bits above the count; only the
    // callers' copy loops mask it.
    KepAdminQSetParameter8(desc, kI2cLength, length);
    KepAdminQSetParameter16(desc, kI2cBusAddr, bus_addr);
}

} // namespace

// Sends a prepared parameter block and reads the node's handle and part number from the answer.
// Either output may be null when the caller does not need it, and neither is written on failure.
int32_t tesk_aci_get_link_topo_handle(tesk_hw *hw, const uint8_t *params, uint8_t *part_number, uint16_t *handle)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_LINK_TOPO_HANDLE);
    PutParams(&desc, params);
    if (tesk_aci_send_cmd(hw, &desc, nullptr, 0) != TESK_SUCCESS) {
        // Any send failure is reported as not found, so a caller cannot tell a missing node from a
        // command that failed for another reason.
        return TESK_ERR_NOT_FOUND;
    }
    if (handle != nullptr) {
        *handle = KepAdminQGetParameter16(&desc, kTopoHandle);
    }
    if (part_number != nullptr) {
        *part_number = KepAdminQGetParameter8(&desc, kTopoPart);
    }
    return TESK_SUCCESS;
}

// Walks the node indexes upward from 0 and asks the firmware for the part at each one, stopping at
// the first match. With duplicates the lowest index therefore wins. The handle may be null to test
// only for presence, and it stays unchanged when nothing matches.
int32_t tesk_find_netlist_node(tesk_hw *hw, uint8_t node_type, uint8_t part_number, uint16_t *handle)
{
    TESK_DEBUG_ENTER();
    for (uint8_t index = 0; index < TESK_TOPO_SEARCH_INDEXES; index++) {
        // Starts from zeros on each round, so the port and port-valid bytes are 0 and only type
        // and index are set.
        uint8_t params[TESK_TOPO_PARAM_BYTES] = {};
        params[kTopoNodeType] = node_type;
        params[kTopoIndex] = index;
        uint8_t found_part = 0;
        uint16_t found_handle = 0;
        const int32_t status = tesk_aci_get_link_topo_handle(hw, params, &found_part, &found_handle);
        if (status != TESK_SUCCESS) {
            // The first index the firmware refuses ends the search; higher indexes are not tried.
            return status;
        }
        if (found_part == part_number) {
            if (handle != nullptr) {
                *handle = found_handle;
            }
            return TESK_SUCCESS;
        }
    }
    return TESK_ERR_NOT_FOUND;
}

// Reads up to 15 bytes, so data must have room for the count in the low four bits of length. A
// count of zero still sends the command but copies nothing.
int32_t tesk_aci_read_i2c(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                          uint8_t length, uint8_t *data)
{
    TESK_DEBUG_ENTER();
    if (data == nullptr || addr == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    I2cDescriptor(&desc, TESK_ACI_OPC_READ_I2C, addr, bus_addr, reg_addr, length);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint8_t count = static_cast<uint8_t>(length & kI2cLengthMask);
    // The answer starts at parameter byte 0, over the address that was sent. At most 15 bytes are
    // taken, which stays inside the 16 parameter bytes.
    for (uint8_t i = 0; i < count; i++) {
        data[i] = KepAdminQGetParameter8(&desc, kI2cReadData + i);
    }
    return TESK_SUCCESS;
}

// Carries its data inside the descriptor rather than in a buffer. Data may be null only when the
// masked count is zero; a count of 5 or more is refused before anything is sent.
int32_t tesk_aci_write_i2c(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                           uint8_t length, const uint8_t *data)
{
    TESK_DEBUG_ENTER();
    const uint8_t count = static_cast<uint8_t>(length & kI2cLengthMask);
    if (count > kI2cMaxWrite || addr == nullptr || (count > 0 && data == nullptr)) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    I2cDescriptor(&desc, TESK_ACI_OPC_WRITE_I2C, addr, bus_addr, reg_addr, length);
    // Must follow I2cDescriptor, which initializes the descriptor before these bytes are added.
    for (uint8_t i = 0; i < count; i++) {
        KepAdminQSetParameter8(&desc, kI2cWriteData + i, data[i]);
    }
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

// Takes the register value from bytes 26-27 of the answer, the same place the write puts it. The
// output is written only on success, and bad arguments are refused before a command is sent.
int32_t tesk_aci_read_mdio(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint8_t mdio_dev, bool mode,
                           uint16_t reg, uint16_t *value)
{
    TESK_DEBUG_ENTER();
    if (value == nullptr || addr == nullptr || mdio_dev >= kMdioMaxDevice) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    MdioDescriptor(hw, &desc, TESK_ACI_OPC_READ_MDIO, addr, mdio_dev, mode, reg);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        *value = KepAdminQGetParameter16(&desc, kMdioValue);
    }
    return status;
}

int32_t tesk_aci_write_mdio(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint8_t mdio_dev, bool mode,
                            uint16_t reg, uint16_t value)
{
    TESK_DEBUG_ENTER();
    if (addr == nullptr || mdio_dev >= kMdioMaxDevice) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    MdioDescriptor(hw, &desc, TESK_ACI_OPC_WRITE_MDIO, addr, mdio_dev, mode, reg);
    KepAdminQSetParameter16(&desc, kMdioValue, value);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

// Restore true sends 0 in the identify byte and false sends 1. The port is this function's own
// number from hw->bus.func, so that must have been set beforehand.
int32_t tesk_aci_set_port_id_led(tesk_hw *hw, bool restore)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_PORT_ID_LED);
    KepAdminQSetParameter8(&desc, kLedPort, static_cast<uint8_t>(hw->bus.func));
    KepAdminQSetParameter8(&desc, kLedValid, 1);
    KepAdminQSetParameter8(&desc, kLedIdentify, restore ? 0 : 1);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

// Moves module EEPROM bytes through the data buffer, in the direction chosen by write. The memory
// address must be below 256; other parts of the module are reached through page and bank.
int32_t tesk_aci_sff_eeprom(tesk_hw *hw, uint16_t lport, uint8_t bus_addr, uint16_t mem_addr, uint8_t page,
                            uint8_t bank, uint8_t *data, uint8_t length, bool write)
{
    TESK_DEBUG_ENTER();
    if (data == nullptr || mem_addr >= kSffMaxAddress) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SFF_EEPROM);
    // The buffer travels both ways: the flags name it as data to the firmware.
    KepAdminQSetFlags(&desc, TESK_ACI_FLAG_RD);
    KepAdminQSetParameter8(&desc, kSffPortLow, static_cast<uint8_t>(lport & 0xFFu));
    // The port number is sent as nine bits: 0x123 becomes 0x23 in the low byte and 1 here, and
    // higher bits are dropped.
    KepAdminQSetParameter8(&desc, kSffPortHigh, static_cast<uint8_t>((lport >> 8) & 0x1u));
    // Packs three values into one word. The bus address arrives in 8-bit form and is shifted to
    // its 7-bit form, so 0xA0 becomes 0x50; the bank wraps at four, so bank 5 selects bank 1.
    const uint16_t access = static_cast<uint16_t>((bus_addr >> 1) | ((bank % 4u) << TESK_SFF_BANK_SHIFT) |
                                                  (write ? TESK_SFF_WRITE : 0u));
    KepAdminQSetParameter16(&desc, kSffAccess, access);
    KepAdminQSetParameter16(&desc, kSffMemAddr, mem_addr);
    KepAdminQSetParameter8(&desc, kSffPage, page);
    return tesk_aci_send_cmd(hw, &desc, data, length);
}

// Reads one byte at the second device address, on port 0, page 0 and bank 0. The 8-bit offset can
// never fail the address check.
int32_t tesk_read_i2c_sff8472_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t *data)
{
    return tesk_aci_sff_eeprom(hw, 0, TESK_I2C_EEPROM_DEV_ADDR2, byte_offset, 0, 0, data, 1, false);
}

int32_t tesk_read_i2c_eeprom_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t *data)
{
    return tesk_aci_sff_eeprom(hw, 0, TESK_I2C_EEPROM_DEV_ADDR, byte_offset, 0, 0, data, 1, false);
}

int32_t tesk_write_i2c_eeprom_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t data)
{
    // The buffer is the by-value parameter itself, which lives only until this call returns.
    return tesk_aci_sff_eeprom(hw, 0, TESK_I2C_EEPROM_DEV_ADDR, byte_offset, 0, 0, &data, 1, true);
}

// Lets the firmware fill the caller's buffer and takes the length from the descriptor's data
// length after the send. On failure url_length is left as it was.
int32_t tesk_get_distribution_point_url_J63(tesk_hw *hw, uint8_t *buffer, uint16_t length, uint16_t *url_length)
{
    TESK_DEBUG_ENTER();
    if (buffer == nullptr || length == 0 || url_length == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_SPDM_URL);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buffer, length);
    if (status == TESK_SUCCESS) {
        *url_length = KepAdminQGetDataLength(&desc);
    }
    return status;
}

int32_t tesk_program_spdm_cert_slot_J63(tesk_hw *hw, uint8_t slot, const uint8_t *buffer, uint16_t length)
{
    TESK_DEBUG_ENTER();
    if (slot >= TESK_SPDM_CERT_SLOTS || length == 0 || buffer == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_PROGRAM_SPDM_CERT);
    // The flag is added to those the initializer set, so they are kept.
    KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD));
    KepAdminQSetParameter8(&desc, kSpdmSlot, slot);
    KepAdminQSetParameter8(&desc, kSpdmSlotSpare, 0);
    // The command gets a private copy, so nothing done to its buffer can reach the caller's const
    // bytes. The copy lives until the send returns.
    std::vector<uint8_t> copy(buffer, buffer + length);
    return tesk_aci_send_cmd(hw, &desc, copy.data(), length);
}

// The manageability firmware's host interface: commands through the
// host-interface RAM and HICR, the firmware load into the MAC, and the DHCP
// information message with its header and RAM writes.
#include "fumo_manage.h"

#include "fumo_api.h"
#include "fumo_mac.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint32_t RamDword(uint32_t Index) { return FUMO_HOST_IF + 4 * Index; }

uint32_t LeDword(const uint8_t *Bytes)
{
    return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
           static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

// Polls HICR up to Polls times, 1 ms apart, until the command bit is clear.
bool WaitCommandTaken(fumo_hw *hw, uint32_t Polls, uint32_t *Hicr)
{
    for (uint32_t i = 0; i < Polls; i++) {
        *Hicr = fumo_read_reg(hw, FUMO_HICR);
        if ((*Hicr & FUMO_HICR_C) == 0) {
            return true;
        }
        KepDelayMilliseconds(1);
    }
    *Hicr = fumo_read_reg(hw, FUMO_HICR);
    return (*Hicr & FUMO_HICR_C) == 0;
}

uint32_t FirmwareMode(uint32_t Fwsm) { return (Fwsm & FUMO_FWSM_MODE_MASK) >> FUMO_FWSM_MODE_SHIFT; }

} // namespace

int32_t fumo_host_interface_command(fumo_hw *hw, uint32_t *buffer, uint32_t length)
{
    Trace(__func__);
    if (!hw->mac.arc_subsystem_valid) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware doesn't support host interface command.\n", __func__);
        return FUMO_SUCCESS;
    }
    if (!hw->mac.asf_firmware_present) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Firmware is not present.\n", __func__);
        return FUMO_SUCCESS;
    }
    if (buffer == nullptr || length == 0 || length > FUMO_HI_MAX_BLOCK_BYTE_LENGTH || (length & 3u) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer length failure.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    uint32_t hicr = fumo_read_reg(hw, FUMO_HICR);
    if ((hicr & FUMO_HICR_EN) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FUMO_HOST_EN bit disabled.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    const uint32_t dwords = length / 4;
    for (uint32_t i = 0; i < dwords; i++) {
        fumo_write_reg(hw, RamDword(i), buffer[i]);
    }
    fumo_write_reg(hw, FUMO_HICR, hicr | FUMO_HICR_C);
    if (!WaitCommandTaken(hw, FUMO_HI_COMMAND_TIMEOUT_MS, &hicr) || (hicr & FUMO_HICR_SV) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Command has failed with no status valid.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    for (uint32_t i = 0; i < dwords; i++) {
        buffer[i] = fumo_read_reg(hw, RamDword(i));
    }
    return FUMO_SUCCESS;
}

int32_t fumo_load_firmware(fumo_hw *hw, uint32_t *buffer, uint32_t length)
{
    Trace(__func__);
    if (hw->mac.type < fumo_Q70) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware doesn't support loading FW by the driver\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    const uint32_t hicr = fumo_read_reg(hw, FUMO_HICR);
    if ((hicr & FUMO_HICR_EN) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FUMO_HOST_EN bit disabled.\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    if ((hicr & FUMO_HICR_MEMORY_BASE_EN) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FUMO_HICR_MEMORY_BASE_EN bit disabled.\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    if (buffer == nullptr || length == 0 || length > FUMO_FW_LOAD_MAX_LENGTH || (length & 3u) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer length failure.\n", __func__);
        return FUMO_ERR_INVALID_ARGUMENT;
    }

    // Reset the firmware: the status register is cleared by the read.
    static_cast<void>(fumo_read_reg(hw, FUMO_FWSTS));
    fumo_write_reg(hw, FUMO_HICR, fumo_read_reg(hw, FUMO_HICR) | FUMO_HICR_FW_RESET_ENABLE);
    fumo_write_reg(hw, FUMO_HICR, fumo_read_reg(hw, FUMO_HICR) | FUMO_HICR_FW_RESET_ENABLE | FUMO_HICR_FW_RESET);
    fumo_write_flush(hw);

    // The reset indication is waited for up to a second; whether it came
    // or not, the firmware state below decides whether the load goes on.
    for (uint32_t i = 0; i < FUMO_FW_RESET_POLLS; i++) {
        if ((fumo_read_reg(hw, FUMO_FWSTS) & FUMO_FWSTS_FWRI) != 0) {
            break;
        }
        KepDelayMilliseconds(1);
    }

    bool loading = false;
    for (uint32_t i = 0; i < FUMO_HI_COMMAND_TIMEOUT_MS; i++) {
        const uint32_t fwsm = fumo_read_reg(hw, FUMO_FWSM);
        if ((fwsm & FUMO_FWSM_FW_VALID) != 0 && FirmwareMode(fwsm) == FUMO_FWSM_MODE_LOADING) {
            loading = true;
            break;
        }
        KepDelayMilliseconds(1);
    }
    if (!loading) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FW reset failed.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }

    const uint32_t dwords = length / 4;
    for (uint32_t i = 0; i < dwords; i++) {
        if (i % FUMO_FW_LOAD_PAGE_DWORDS == 0) {
            fumo_write_reg(hw, FUMO_HIBBA, (i / FUMO_FW_LOAD_PAGE_DWORDS + FUMO_FW_LOAD_PAGE_BASE) * FUMO_FW_LOAD_PAGE_UNIT);
        }
        fumo_write_reg(hw, RamDword(i % FUMO_FW_LOAD_PAGE_DWORDS), buffer[i]);
    }

    fumo_write_reg(hw, FUMO_HICR, fumo_read_reg(hw, FUMO_HICR) | FUMO_HICR_C);
    uint32_t hicr_now = 0;
    if (!WaitCommandTaken(hw, FUMO_HI_COMMAND_TIMEOUT_MS, &hicr_now)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: New FW did not start within timeout period.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_mng_enable_host_if_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (!hw->mac.arc_subsystem_valid) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ARC subsystem not valid.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    uint32_t hicr = fumo_read_reg(hw, FUMO_HICR);
    if ((hicr & FUMO_HICR_EN) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FUMO_HOST_EN bit disabled.\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    if (!WaitCommandTaken(hw, FUMO_HI_PREVIOUS_TIMEOUT_MS, &hicr)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Previous command timeout failed .\n", __func__);
        return FUMO_ERR_HOST_INTERFACE_COMMAND;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_mng_write_cmd_header_generic(fumo_hw *hw, uint8_t *hdr)
{
    Trace(__func__);
    hdr[1] = fumo_calculate_checksum(hdr, FUMO_MNG_CMD_HEADER_SIZE);
    fumo_write_reg(hw, RamDword(0), LeDword(hdr));
    fumo_write_flush(hw);
    fumo_write_reg(hw, RamDword(1), LeDword(hdr + 4));
    fumo_write_flush(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_mng_host_if_write_generic(fumo_hw *hw, uint8_t *buffer, uint16_t length, uint16_t offset, uint8_t *sum)
{
    Trace(__func__);
    if (buffer == nullptr || sum == nullptr || length == 0 ||
        static_cast<uint32_t>(length) + offset > FUMO_HI_MAX_WRITE_END) {
        return FUMO_ERR_PARAM;
    }
    uint32_t index = offset >> 2;
    uint32_t at = 0;
    // An unaligned start: the bytes up to the dword's end are merged into
    // what the RAM holds.
    const uint32_t first = offset & 3u;
    if (first != 0) {
        uint32_t dword = fumo_read_reg(hw, RamDword(index));
        for (uint32_t j = first; j < 4 && at < length; j++, at++) {
            dword = (dword & ~(0xFFu << (8 * j))) | static_cast<uint32_t>(buffer[at]) << (8 * j);
            *sum = static_cast<uint8_t>(*sum + buffer[at]);
        }
        fumo_write_reg(hw, RamDword(index), dword);
        index++;
    }
    // Whole dwords, then a tail padded with zero bytes.
    while (at < length) {
        uint32_t dword = 0;
        for (uint32_t j = 0; j < 4 && at < length; j++, at++) {
            dword |= static_cast<uint32_t>(buffer[at]) << (8 * j);
            *sum = static_cast<uint8_t>(*sum + buffer[at]);
        }
        fumo_write_reg(hw, RamDword(index), dword);
        index++;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_mng_write_dhcp_info_generic(fumo_hw *hw, uint8_t *buffer, uint16_t length)
{
    Trace(__func__);
    uint8_t header[FUMO_MNG_CMD_HEADER_SIZE] = {FUMO_MNG_DHCP_TX_PAYLOAD_CMD, 0, 0, 0, 0, 0,
                                                static_cast<uint8_t>(length & 0xFF),
                                                static_cast<uint8_t>(length >> 8)};
    int32_t status = fumo_mng_enable_host_if_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_mng_host_if_write_generic(hw, buffer, length, FUMO_MNG_DHCP_COMMAND_OFFSET, &header[1]);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    static_cast<void>(fumo_mng_write_cmd_header_generic(hw, header));
    fumo_write_reg(hw, FUMO_HICR, fumo_read_reg(hw, FUMO_HICR) | FUMO_HICR_C);
    return FUMO_SUCCESS;
}

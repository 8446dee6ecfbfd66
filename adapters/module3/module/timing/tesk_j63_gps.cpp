// The J63 board's satellite-timing receiver, spoken to in the published
// UBX protocol over the firmware's I2C commands addressed to the
// receiver's netlist node: its presence (the I/O expander's active-low
// presence line), raw reads, messages out with their acknowledge, the
// version poll, the RF block state of the monitor message, and
// configuration messages.
#include <cstring>
#include <vector>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "tesk_common.h"
#include "tesk_i.h"
#include "tesk_j63_cgu.h"
#include "tesk_j63_timing_ops.h"
#include "tesk_tools_aci.h"

namespace {
// The receiver exposes its output through fixed registers: the count of waiting bytes starts at
// 0xFD, and reads at 0xFF take the next bytes of the stream.
constexpr uint8_t kLengthRegister = 0xFD;
constexpr uint8_t kDataRegister = 0xFF;
constexpr uint8_t kLengthReadParameter = 0x82; // two bytes
// With 10 ms between polls, an idle receiver holds a read for about 2.55 seconds, plus the time of
// the I2C commands.
constexpr uint32_t kLengthPolls = 255;
constexpr uint32_t kLengthPollMs = 10;
constexpr uint32_t kAckSearchReads = 4095;
// An acknowledge message is 10 bytes long; these are the ones left after the first sync character
// has been taken from the stream.
constexpr uint32_t kAckTailBytes = 9;
// Counted after the first sync character: tail[0] is the second sync character, tail[1] the class
// and tail[2] the message id.
constexpr uint32_t kAckIdIndex = 2;
constexpr uint32_t kSliceBytes = 5;
constexpr uint32_t kVersionAttempts = 10;
constexpr uint32_t kVersionSearchReads = 2000;
constexpr uint32_t kMonitorReads = 10;
constexpr uint8_t kPresenceBit = 0x10;
constexpr uint8_t kExpanderInputRegister = 0;
// Room for the largest message a 16-bit payload length can announce, 6 + 65535 + 2 = 65543 bytes,
// so a length taken from the wire cannot run past the buffer.
constexpr uint32_t kReceiveArea = TESK_UBX_HEADER_BYTES + 0xFFFFu + TESK_UBX_CHECKSUM_BYTES;
constexpr uint32_t kRfBlockBytes = 24;
constexpr uint32_t kRfBlocksAt = 4;
// 6 header bytes, 9 payload bytes and 2 checksum bytes. The payload is a 4-byte prefix, a 4-byte
// key and a 1-byte value.
constexpr uint32_t kValsetBytes = 17;
constexpr uint32_t kMonRfOutputKey = 0x20910359u;
constexpr uint8_t kLayerRam = 0x01;

// The receiver's node by its handle.
int32_t GpsAddress(tesk_hw *Hw, tesk_aci_link_topo_addr *Address)
{
    uint16_t handle = 0;
    const int32_t status = tesk_find_netlist_node(Hw, TESK_NETLIST_NODE_GPS, TESK_NETLIST_PART_GPS, &handle);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to obtain GPS handle\n");
        return status;
    }
    *Address = tesk_aci_link_topo_addr{};
    // The node is addressed by the handle just looked up; the other fields stay zero. Address is
    // not written when the lookup fails, so callers must test the status before using it.
    Address->node_type_ctx = TESK_TOPO_CTX_USE_HANDLE;
    Address->handle = handle;
    return TESK_SUCCESS;
}

// Takes one byte off the stream. A byte that was read is gone, so a search for a sync character
// consumes what it skips.
int32_t ReadByte(tesk_hw *Hw, const tesk_aci_link_topo_addr &Address, uint8_t *Byte)
{
    return tesk_aci_read_i2c(Hw, &Address, 0, kDataRegister, 1, Byte);
}

// Count bytes of the data stream in pieces of at most 15.
int32_t ReadStream(tesk_hw *Hw, const tesk_aci_link_topo_addr &Address, uint8_t *Out, uint32_t Count)
{
    for (uint32_t done = 0; done < Count;) {
        // A 40-byte read goes out as 15, 15 and 10. The piece is never above 15, so the cast to 8
        // bits loses nothing.
        const uint32_t piece = Count - done < TESK_I2C_READ_MAX ? Count - done : TESK_I2C_READ_MAX;
        const int32_t status = tesk_aci_read_i2c(Hw, &Address, 0, kDataRegister, static_cast<uint8_t>(piece), Out + done);
        if (status != TESK_SUCCESS) {
            return status;
        }
        done += piece;
    }
    return TESK_SUCCESS;
}

// The sizes of the slices of a message of Length bytes: fives, and never a
// lone byte at the end.
std::vector<uint32_t> Slices(uint32_t Length)
{
    // Examples: 8 bytes give 5 and 3, 17 give 5, 5, 5 and 2, and 0 gives no slices.
    std::vector<uint32_t> slices(Length / kSliceBytes, kSliceBytes);
    const uint32_t rest = Length % kSliceBytes;
    // A lone byte would go out as a register address with no data, so the last five lends it one:
    // 6 becomes 4 and 2, 11 becomes 5, 4 and 2. Length 1 must not get here, as there is no five to
    // shorten; _KepJ63GpsWriteData refuses it.
    if (rest == 1) {
        slices.back() = kSliceBytes - 1;
        slices.push_back(2);
    } else if (rest != 0) {
        slices.push_back(rest);
    }
    return slices;
}

// The presence check of the operations that need a receiver, with its
// messages.
KEP_STATUS RequirePresent(KEP_ADAPTER_HANDLE Handle)
{
    bool present = false;
    // This takes and releases Tools-ACI ownership itself, also when the caller already holds it.
    KEP_STATUS status = _KepJ63IsGpsPresent(Handle, &present);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not determine GPS presence\n");
        return status;
    }
    // Absence is a successful answer of the presence query; here it becomes an error, so callers
    // can stop on the status alone.
    if (!present) {
        KepDebugPrint(KEP_DEBUG_FLASH, "GPS module not present\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    return KEP_SUCCESS;
}

// Header, payload and checksum of a UBX message into Message (Length + 8 bytes).
KEP_STATUS BuildUbx(uint8_t Class, uint8_t Id, const uint8_t *Payload, uint16_t Length, uint8_t *Message)
{
    Message[0] = TESK_UBX_SYNC_1;
    Message[1] = TESK_UBX_SYNC_2;
    Message[2] = Class;
    Message[3] = Id;
    // The length goes low byte first and counts the payload alone: 300 is stored as 0x2C, 0x01.
    Message[4] = static_cast<uint8_t>(Length);
    Message[5] = static_cast<uint8_t>(Length >> 8);
    // A poll has no payload and passes a null pointer, which must not reach memcpy even with
    // length 0.
    if (Length > 0) {
        std::memcpy(Message + TESK_UBX_HEADER_BYTES, Payload, Length);
    }
    const uint16_t size = static_cast<uint16_t>(Length + TESK_UBX_HEADER_BYTES + TESK_UBX_CHECKSUM_BYTES);
    // Comes last, since the sum covers the class, id, length and payload written above. The two
    // results go into the final two bytes of the message.
    KEP_STATUS status = _KepJ63CalcUbxMessageChecksum(Message, size, &Message[size - 2], &Message[size - 1]);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to calculate UBX message checksum\n");
    }
    return status;
}

// The monitor output of the RF blocks switched on or off (RAM layer).
KEP_STATUS SetMonitorOutput(KEP_ADAPTER_HANDLE Handle, uint8_t *Message, bool On)
{
    // The key goes low byte first, as 0x59, 0x03, 0x91, 0x20, followed by the value byte 1 or 0.
    const uint8_t payload[kValsetBytes - TESK_UBX_HEADER_BYTES - TESK_UBX_CHECKSUM_BYTES] = {
        0, kLayerRam, 0, 0,
        static_cast<uint8_t>(kMonRfOutputKey), static_cast<uint8_t>(kMonRfOutputKey >> 8),
        static_cast<uint8_t>(kMonRfOutputKey >> 16), static_cast<uint8_t>(kMonRfOutputKey >> 24),
        static_cast<uint8_t>(On ? 1 : 0)};
    // Message must hold kValsetBytes. It is rebuilt in full on each call, so one buffer serves for
    // both on and off.
    KEP_STATUS status = BuildUbx(TESK_UBX_CLASS_CFG, TESK_UBX_ID_CFG_VALSET, payload, sizeof payload, Message);
    if (status == KEP_SUCCESS) {
        // Waits for the acknowledge, so success means that the receiver's answer carried the
        // acknowledge id.
        status = _KepJ63GpsWriteData(Handle, Message, kValsetBytes, true);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to enable GPS monitoring\n");
        }
    }
    return status;
}
} // namespace

// Size is that of the whole message, with sync characters and checksum bytes included. A size
// below 5 leaves nothing to sum, and the call succeeds with both results 0.
KEP_STATUS _KepJ63CalcUbxMessageChecksum(const uint8_t *Message, uint16_t Size, uint8_t *CrcA, uint8_t *CrcB)
{
    if (Message == nullptr || CrcA == nullptr || CrcB == nullptr || Size == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Either UbxMessage/CrcA/CrcB is NULL or UbxMessageSize is 0\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t a = 0;
    uint8_t b = 0;
    // Class, ID, length and payload: the sync characters and the checksum
    // bytes stay out.
    for (uint32_t i = 2; Size >= 5 && i + 2 < Size; i++) {
        // Two running sums modulo 256, the second adding up the first, so the order of the bytes
        // matters. Bytes 1, 2, 3, 0 take a through 1, 3, 6, 6 and b through 1, 4, 10, 16.
        a = static_cast<uint8_t>(a + Message[i]);
        b = static_cast<uint8_t>(b + a);
    }
    *CrcA = a;
    *CrcB = b;
    return KEP_SUCCESS;
}

// Checks the netlist first and reads the expander pin only if the receiver is listed there.
// Present is set to false before any command, so a later failure leaves it false.
KEP_STATUS _KepJ63IsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *Present)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Present == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    *Present = false;
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // A board whose netlist lacks the receiver is a normal case: the call succeeds with Present
    // false.
    if (!tesk_is_gps_in_netlist(hw)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "GPS not found in netlist\n");
    } else {
        uint8_t pins = 0;
        // The line is low when a receiver is fitted: pins 0xEF means present, 0x10 means absent. A
        // failed read is an error and not an absence.
        if (tesk_read_sw_expander_pins(hw, kExpanderInputRegister, &pins) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read state of SW expander pins\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            *Present = (pins & kPresenceBit) == 0; // the presence line is active low
        }
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// Length goes in as the buffer's capacity and comes back as the bytes stored. Once ownership is
// held it is written on failure too, so a partial read can be recognised by its count.
KEP_STATUS _KepJ63GpsReadData(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t capacity = *Length;
    uint32_t done = 0;
    tesk_aci_link_topo_addr address;
    if (GpsAddress(hw, &address) != TESK_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        uint16_t raw = 0;
        for (uint32_t poll = 0; poll < kLengthPolls; poll++) {
            uint8_t bytes[2] = {0, 0};
            if (tesk_aci_read_i2c(hw, &address, 0, kLengthRegister, kLengthReadParameter, bytes) != TESK_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read data length from GPS module\n");
                status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
                break;
            }
            raw = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            // 0 and 0xFFFF look the same in either byte order, so they can be tested before the
            // bytes are put in their proper order.
            if (raw != 0 && raw != 0xFFFF) {
                // Bytes 0x01, 0x2C mean 300 waiting bytes; the other order would give 11265.
                raw = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); // the count is big-endian
                break;
            }
            // Gives the receiver time to produce output. If the count is still 0 after the last
            // poll, the call succeeds with Length 0.
            KepDelayMilliseconds(kLengthPollMs);
        }
        const uint32_t waiting = raw;
        auto *out = static_cast<uint8_t *>(Buffer);
        // Stops at the smaller of capacity and waiting count. With 40 bytes waiting and room for
        // 32 the pieces are 15, 15 and 2, and the other 8 are not read by this call.
        while (status == KEP_SUCCESS && done < capacity && done < waiting) {
            uint32_t piece = TESK_I2C_READ_MAX;
            piece = capacity - done < piece ? capacity - done : piece;
            piece = waiting - done < piece ? waiting - done : piece;
            if (tesk_aci_read_i2c(hw, &address, 0, kDataRegister, static_cast<uint8_t>(piece), out + done) !=
                TESK_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read data from GPS module\n");
                status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
                break;
            }
            done += piece;
        }
    }
    *Length = done;
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// Sends a finished message in slices and, if asked, looks for the acknowledge in the receiver's
// stream. The message must already carry its checksum; nothing is added here.
KEP_STATUS _KepJ63GpsWriteData(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, bool WaitForAck)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // A write needs a register byte and at least one data byte, and Slices cannot split a single
    // byte.
    if (Data == nullptr || Length < 2) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    tesk_aci_link_topo_addr address;
    if (GpsAddress(hw, &address) != TESK_SUCCESS) {
        (void)_KepTeskReleaseToolsAci(Handle);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t at = 0;
    // The slice 10, 11, 12, 13, 14 is sent as register 10 with four data bytes, so on the bus the
    // receiver sees the message bytes in order. A failure midway leaves the earlier slices sent.
    for (uint32_t slice : Slices(Length)) {
        // The slice's first byte goes as the register address, the rest as data.
        if (tesk_aci_write_i2c(hw, &address, 0, Data[at], static_cast<uint8_t>(slice - 1), Data + at + 1) !=
            TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write data to GPS module over I2C\n");
            (void)_KepTeskReleaseToolsAci(Handle);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        at += slice;
    }
    if (!WaitForAck) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Skipping ACK read\n");
    } else {
        uint8_t byte = 0;
        // Older output may still be queued ahead of the answer, so bytes are dropped until a first
        // sync character turns up. A failed read ends the search at once.
        for (uint32_t read = 0; read < kAckSearchReads; read++) {
            if (ReadByte(hw, address, &byte) != TESK_SUCCESS) {
                status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
                break;
            }
            if (byte == TESK_UBX_SYNC_1) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Detected ACK message from GPS module\n");
                break;
            }
        }
        uint8_t tail[kAckTailBytes] = {};
        if (status == KEP_SUCCESS && tesk_aci_read_i2c(hw, &address, 0, kDataRegister, kAckTailBytes, tail) != TESK_SUCCESS) {
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read ACK message from GPS module\n");
        } else if (tail[kAckIdIndex] == TESK_UBX_ID_ACK) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Successfully read ACK message from GPS module\n");
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to obtain ACK from GPS module\n");
            status = KEP_STATUS_IO_FAILURE;
        }
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// Asks for the version message and copies it whole, with header and checksum. Size goes in as the
// buffer's capacity and comes back as the message length; 0 together with success means that no
// complete message arrived.
KEP_STATUS _KepJ63GpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    auto *size = static_cast<uint32_t *>(Size);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || size == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // Refuses a buffer that is too small before any traffic. A larger message can still exceed the
    // caller's size and is checked again once its length is known.
    if (*size < TESK_GPS_INFO_MIN_BYTES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Buffer for GPS info is too small\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    // Held from the poll to the end of the answer. RequirePresent and _KepJ63GpsWriteData acquire
    // and release again inside this span, so each later exit must do this function's own release.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    tesk_aci_link_topo_addr address;
    status = RequirePresent(Handle);
    if (status == KEP_SUCCESS && GpsAddress(hw, &address) != TESK_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint8_t poll[TESK_UBX_HEADER_BYTES + TESK_UBX_CHECKSUM_BYTES] = {};
    if (status == KEP_SUCCESS) {
        // The poll is the message with an empty payload, so header and checksum are all it has, 8
        // bytes.
        status = BuildUbx(TESK_UBX_CLASS_MON, TESK_UBX_ID_MON_VER, nullptr, 0, poll);
    }
    if (status == KEP_SUCCESS) {
        // No acknowledge is awaited: the answer to a poll is the version message itself, and the
        // search for an acknowledge would consume its bytes.
        status = _KepJ63GpsWriteData(Handle, poll, sizeof poll, false);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to poll for GPS FW version\n");
        }
    }
    if (status != KEP_SUCCESS) {
        (void)_KepTeskReleaseToolsAci(Handle);
        return status;
    }
    std::vector<uint8_t> area(kReceiveArea);
    uint32_t messageBytes = 0;
    // A failed attempt starts over with a new search for a sync character; messageBytes stays 0
    // until a message has been read to its end.
    for (uint32_t attempt = 0; attempt < kVersionAttempts && messageBytes == 0; attempt++) {
        bool synced = false;
        // A failed read counts as a byte that does not match, so a short I2C error does not end
        // the search.
        for (uint32_t read = 0; read < kVersionSearchReads && !synced; read++) {
            uint8_t byte = 0;
            synced = ReadByte(hw, address, &byte) == TESK_SUCCESS && byte == TESK_UBX_SYNC_1;
        }
        if (!synced) {
            continue;
        }
        area[0] = TESK_UBX_SYNC_1;
        // Fills area[1] to area[5]: the second sync character, class, id and the two length bytes.
        if (tesk_aci_read_i2c(hw, &address, 0, kDataRegister, TESK_UBX_HEADER_BYTES - 1, &area[1]) != TESK_SUCCESS) {
            continue;
        }
        // Low byte first: 0xDC, 0x00 is a payload of 220 bytes, which makes a message of 228.
        const uint32_t payload = static_cast<uint32_t>(area[4] | area[5] << 8);
        // The checksum follows the payload directly, so both are read in one run. The largest
        // length still fits, because area is sized for it.
        if (ReadStream(hw, address, &area[TESK_UBX_HEADER_BYTES], payload + TESK_UBX_CHECKSUM_BYTES) != TESK_SUCCESS) {
            continue;
        }
        messageBytes = TESK_UBX_HEADER_BYTES + payload + TESK_UBX_CHECKSUM_BYTES;
    }
    if (messageBytes == 0) {
        *size = 0;
    } else if (*size < messageBytes) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Buffer for GPS info is too small\n");
        // The caller's size is left as it was here, so it does not tell how much room would have
        // been needed.
        status = KEP_STATUS_NOT_ENOUGH_SPACE;
    } else {
        std::memcpy(Buffer, area.data(), messageBytes);
        *size = messageBytes;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// Switches the receiver's monitor output on, waits for a message, switches it off again and then
// decodes one block. It holds no ownership across the sequence; the helpers take and release it
// step by step.
KEP_STATUS _KepJ63GpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Block, void *State, void *BlockCount)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    auto *state = static_cast<KEP_GPS_RF_BLOCK_STATE *>(State);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (state == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // Done before the allocation, so this exit has nothing to free.
    KEP_STATUS status = RequirePresent(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *message = static_cast<uint8_t *>(KEP_ALLOCATE(kValsetBytes));
    if (message == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate buffer for UBX-CFG-VALSET message\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    // If this fails, both the reading and the switching off are skipped.
    status = SetMonitorOutput(Handle, message, true);
    std::vector<uint8_t> area(kReceiveArea);
    uint32_t got = 0;
    if (status == KEP_SUCCESS) {
        for (uint32_t read = 0; read < kMonitorReads; read++) {
            // Reset before each read, because _KepJ63GpsReadData replaces the capacity with the
            // number of bytes it stored.
            got = 0xFFFFu;
            if (_KepJ63GpsReadData(Handle, area.data(), &got) != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read GPS monitoring message\n");
                got = 0;
                break;
            }
            // The message has to start at the first byte of the read; other data is dropped and
            // the next read tried. After ten misses got is 0 and the decoding below rejects it.
            if (got >= 2 && area[0] == TESK_UBX_SYNC_1 && area[1] == TESK_UBX_SYNC_2) {
                break;
            }
            got = 0;
        }
        // Runs after failed reads too, so the output does not stay on because of them. Its status
        // decides whether the message is decoded at all.
        status = SetMonitorOutput(Handle, message, false);
    }
    if (status == KEP_SUCCESS) {
        const uint8_t *payload = &area[TESK_UBX_HEADER_BYTES];
        // With fewer bytes than a header, area may hold data from an earlier read, so the length
        // is taken as 0 instead.
        const uint32_t payloadBytes = got >= TESK_UBX_HEADER_BYTES ? static_cast<uint32_t>(area[4] | area[5] << 8) : 0;
        // Checks type and length before a payload byte is used: the payload must reach the first
        // block and must have arrived in full. Two blocks need 4 + 2 * 24 = 52 payload bytes, so
        // at least 60 received.
        if (got < TESK_UBX_HEADER_BYTES || area[2] != TESK_UBX_CLASS_MON || area[3] != TESK_UBX_ID_MON_RF ||
            payloadBytes < kRfBlocksAt || got < TESK_UBX_HEADER_BYTES + payloadBytes) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Received invalid UBX-MON-RF message\n");
            status = KEP_STATUS_IO_FAILURE;
        } else if (Block >= payload[1] || kRfBlocksAt + (Block + 1u) * kRfBlockBytes > payloadBytes) {
            // Reached when the index is not below the count in payload[1], or when the block would
            // end past the payload. With a 52-byte payload, block 1 ends at 52 and fits, while
            // block 2 would end at 76.
            KepDebugPrint(KEP_DEBUG_FLASH, "Received valid UBX-MON-RF message\n");
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid RF block index\n");
            status = KEP_INVALID_PARAMETER;
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "Received valid UBX-MON-RF message\n");
            // Blocks lie one after the other behind the 4-byte start: block 0 at payload offset 4,
            // block 1 at 28.
            const uint8_t *block = payload + kRfBlocksAt + Block * kRfBlockBytes;
            state->AntennaStatus = block[2];
            state->AntennaPower = block[3];
            // Low byte first, as in the other UBX fields: 0x50, 0x01 reads as 336.
            state->NoiseLevel = static_cast<uint16_t>(block[12] | block[13] << 8);
            // The count is optional, and like the state it is written only when the block was
            // found.
            if (BlockCount != nullptr) {
                *static_cast<uint8_t *>(BlockCount) = payload[1];
            }
            KepDebugPrint(KEP_DEBUG_FLASH, "Block: %d", static_cast<int>(Block));
            KepDebugPrint(KEP_DEBUG_FLASH, "\tAntenna status: %d", static_cast<int>(state->AntennaStatus));
            KepDebugPrint(KEP_DEBUG_FLASH, "\tAntenna power: %d", static_cast<int>(state->AntennaPower));
            KepDebugPrint(KEP_DEBUG_FLASH, "\tNoise level: %d\n", static_cast<int>(state->NoiseLevel));
        }
    }
    KEP_FREE(message);
    return status;
}

// Wraps the caller's payload in a configuration message with the given id, sends it and waits for
// the acknowledge. An empty payload is refused, so it cannot serve to poll a setting.
KEP_STATUS _KepJ63GpsSendConfig(KEP_ADAPTER_HANDLE Handle, uint8_t MessageId, void *Payload, uint16_t Length)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Payload == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // Kept through the presence check and the write, which both acquire it again; the single
    // release at the end pairs with this one.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = RequirePresent(Handle);
    // Payload plus 8 bytes, so a 9-byte payload needs a 17-byte buffer.
    const uint32_t size = static_cast<uint32_t>(Length) + TESK_UBX_HEADER_BYTES + TESK_UBX_CHECKSUM_BYTES;
    uint8_t *message = nullptr;
    if (status == KEP_SUCCESS) {
        message = static_cast<uint8_t *>(KEP_ALLOCATE(size));
        if (message == nullptr) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate UBX message buffer\n");
            status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
    }
    if (status == KEP_SUCCESS) {
        status = BuildUbx(TESK_UBX_CLASS_CFG, MessageId, static_cast<const uint8_t *>(Payload), Length, message);
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "UBX message: ");
        // Logs the finished message, sync characters and checksum included, as it is about to be
        // sent.
        for (uint32_t i = 0; i < size; i++) {
            KepDebugPrint(KEP_DEBUG_FLASH, "0x%02x ", message[i]);
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "\n");
        status = _KepJ63GpsWriteData(Handle, message, size, true);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "GPS config data successfully written");
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write GPS config data");
        }
    }
    // The failure paths after the acquire meet here too, so the buffer and the ownership are given
    // up in one place.
    KEP_FREE(message);
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

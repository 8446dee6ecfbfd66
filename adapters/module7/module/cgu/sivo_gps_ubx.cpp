// UBX messages to and from the GNSS receiver of the 100-gigabit time-sync
// boards: the version poll, the RF block state of the monitor message, and
// configuration messages with their acknowledgement.
#include <cstring>
#include <vector>

#include "kepos_memory.h"
#include "sivo_cgu_ops.h"
#include "sivo_port_cmds.h"

namespace {

constexpr uint16_t kGpsBusAddress = 0x42;
constexpr uint8_t kGpsNodeContext = 0x50;
constexpr uint8_t kGpsNodeIndex = 2;
constexpr uint8_t kDataRegister = 0xFF;
constexpr uint32_t kVersionRounds = 10;
constexpr uint32_t kVersionSearchReads = 2000;
constexpr uint32_t kMonitorReads = 10;
constexpr uint32_t kMonitorBuffer = 65535;
constexpr uint32_t kValsetBytes = 17;
constexpr uint32_t kValsetValueByte = 14;
constexpr uint32_t kMonRfOutputKey = 0x20910359u;
constexpr uint8_t kLayerRam = 0x01;
constexpr uint32_t kRfBlockCountByte = 1;
constexpr uint32_t kRfBlocksAt = 4;
constexpr uint32_t kRfBlockBytes = 24;
constexpr uint32_t kAntennaStatusByte = 2;
constexpr uint32_t kAntennaPowerByte = 3;
constexpr uint32_t kNoiseLevelByte = 12;

sivo_status ReadData(sivo_hw *hw, uint8_t *out, uint32_t length)
{
    sivo_aqc_link_topo_addr addr = {};
    addr.node_type_ctx = kGpsNodeContext;
    addr.index = kGpsNodeIndex;
    return sivo_aq_read_i2c(hw, addr, kGpsBusAddress, kDataRegister, static_cast<uint8_t>(length), out, nullptr);
}

// The presence check of the operations that need a receiver.
KEP_STATUS RequirePresent(KEP_ADAPTER_HANDLE Handle)
{
    bool present = false;
    const KEP_STATUS status = _KepSivoIsGpsPresent(Handle, &present);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not determine GPS presence\n");
        return status;
    }
    if (!present) {
        KepDebugPrint(kSivoModuleLog, "GPS module not present\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    return KEP_SUCCESS;
}

// Header and checksum around a payload already in place at byte 6 of a
// message of Length + 8 bytes.
KEP_STATUS FrameUbx(uint8_t Class, uint8_t Id, uint16_t Length, uint8_t *Message)
{
    Message[0] = SIVO_UBX_SYNC_1;
    Message[1] = SIVO_UBX_SYNC_2;
    Message[2] = Class;
    Message[3] = Id;
    Message[4] = static_cast<uint8_t>(Length);
    Message[5] = static_cast<uint8_t>(Length >> 8);
    const uint32_t size = Length + SIVO_UBX_HEADER_BYTES + SIVO_UBX_CHECKSUM_BYTES;
    const KEP_STATUS status = _KepSivoCalcUbxMessageChecksum(Message, size, &Message[size - 2], &Message[size - 1]);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to calculate UBX message checksum\n");
    }
    return status;
}

// Reads the stream until a whole message arrives (its bytes from the sync
// byte, length + 6 header bytes + 2 checksum bytes); 0 when none does.
uint32_t ReceiveMessage(sivo_hw *hw, std::vector<uint8_t> *area)
{
    for (uint32_t round = 0; round < kVersionRounds; round++) {
        bool synced = false;
        for (uint32_t read = 0; read < kVersionSearchReads && !synced; read++) {
            uint8_t byte = 0;
            if (ReadData(hw, &byte, 1) != SIVO_SUCCESS) {
                break;
            }
            synced = byte == SIVO_UBX_SYNC_1;
        }
        if (!synced) {
            continue;
        }
        (*area)[0] = SIVO_UBX_SYNC_1;
        if (ReadData(hw, &(*area)[1], SIVO_UBX_HEADER_BYTES - 1) != SIVO_SUCCESS) {
            continue;
        }
        const uint32_t length = static_cast<uint32_t>((*area)[4] | (*area)[5] << 8);
        const uint32_t rest = length + SIVO_UBX_CHECKSUM_BYTES;
        bool failed = false;
        for (uint32_t done = 0; done < rest && !failed;) {
            const uint32_t piece = rest - done < SIVO_AQC_I2C_READ_MAX ? rest - done : SIVO_AQC_I2C_READ_MAX;
            failed = ReadData(hw, &(*area)[SIVO_UBX_HEADER_BYTES + done], piece) != SIVO_SUCCESS;
            done += piece;
        }
        if (!failed) {
            return SIVO_UBX_HEADER_BYTES + rest;
        }
    }
    return 0;
}

} // namespace

KEP_STATUS _KepSivoGpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *GpsInfo, void *GpsInfoSize)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoGpsGetInfo")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *size = static_cast<uint32_t *>(GpsInfoSize);
    if (GpsInfo == nullptr || size == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: GpsInfo or GpsInfoSize is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    if (*size < SIVO_GPS_INFO_MIN_BYTES) {
        KepDebugPrint(kSivoModuleLog, "ERROR: GpsInfoSize is too small\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        KEP_STATUS status = RequirePresent(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint8_t poll[SIVO_UBX_HEADER_BYTES + SIVO_UBX_CHECKSUM_BYTES] = {};
        status = FrameUbx(SIVO_UBX_CLASS_MON, SIVO_UBX_ID_MON_VER, 0, poll);
        if (status != KEP_SUCCESS) {
            return status;
        }
        status = _KepSivoGpsWriteData(Handle, poll, sizeof poll, false);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to poll for GPS FW version\n");
            return status;
        }
        std::vector<uint8_t> area(SIVO_UBX_HEADER_BYTES + 0xFFFFu + SIVO_UBX_CHECKSUM_BYTES);
        const uint32_t received = ReceiveMessage(hw, &area);
        if (received == 0) {
            *size = 0;
            return KEP_SUCCESS;
        }
        // The whole message: header, payload and checksum, from the sync byte.
        const uint32_t copied = received;
        if (*size < copied) {
            KepDebugPrint(kSivoModuleLog, "ERROR: GpsInfo buffer is too small\n");
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        std::memcpy(GpsInfo, area.data(), copied);
        *size = copied;
        return KEP_SUCCESS;
    });
}

namespace {
// Switches the receiver's RF monitor output on the I2C port on or off.
KEP_STATUS SetMonitorOutput(KEP_ADAPTER_HANDLE Handle, uint8_t *Message, bool On)
{
    Message[SIVO_UBX_HEADER_BYTES + 0] = 0;
    Message[SIVO_UBX_HEADER_BYTES + 1] = kLayerRam;
    Message[SIVO_UBX_HEADER_BYTES + 2] = 0;
    Message[SIVO_UBX_HEADER_BYTES + 3] = 0;
    for (uint32_t i = 0; i < 4; i++) {
        Message[SIVO_UBX_HEADER_BYTES + 4 + i] = static_cast<uint8_t>(kMonRfOutputKey >> (8 * i));
    }
    Message[kValsetValueByte] = On ? 1 : 0;
    KEP_STATUS status =
        FrameUbx(SIVO_UBX_CLASS_CFG, SIVO_UBX_ID_CFG_VALSET,
                 static_cast<uint16_t>(kValsetBytes - SIVO_UBX_HEADER_BYTES - SIVO_UBX_CHECKSUM_BYTES), Message);
    if (status == KEP_SUCCESS) {
        status = _KepSivoGpsWriteData(Handle, Message, kValsetBytes, true);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to enable GPS monitoring\n");
    }
    return status;
}
} // namespace

KEP_STATUS _KepSivoGpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Block, void *BlockState, void *BlockCount)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoGpsGetRfBlockState")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *state = static_cast<KEP_GPS_RF_BLOCK_STATE *>(BlockState);
    if (state == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: BlockState is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = RequirePresent(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *message = static_cast<uint8_t *>(KEP_ALLOCATE(kValsetBytes));
    if (message == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to allocate buffer for UBX-CFG-VALSET message\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = SetMonitorOutput(Handle, message, true);
    std::vector<uint8_t> data(kMonitorBuffer);
    uint32_t length = 0;
    for (uint32_t attempt = 0; status == KEP_SUCCESS && attempt < kMonitorReads; attempt++) {
        length = kMonitorBuffer;
        if (_KepSivoGpsReadData(Handle, data.data(), &length) != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read GPS monitoring message\n");
            length = 0;
            break;
        }
        if (length >= 2 && data[0] == SIVO_UBX_SYNC_1 && data[1] == SIVO_UBX_SYNC_2) {
            break;
        }
        length = 0;
    }
    if (status == KEP_SUCCESS) {
        (void)SetMonitorOutput(Handle, message, false);
    }
    KEP_FREE(message);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t payload = length >= SIVO_UBX_HEADER_BYTES ? static_cast<uint32_t>(data[4] | data[5] << 8) : 0;
    if (length < SIVO_UBX_HEADER_BYTES + kRfBlocksAt || data[2] != SIVO_UBX_CLASS_MON ||
        data[3] != SIVO_UBX_ID_MON_RF || length < SIVO_UBX_HEADER_BYTES + payload) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Received invalid UBX-MON-RF message\n");
        return KEP_STATUS_IO_FAILURE;
    }
    KepDebugPrint(kSivoModuleLog, "Received valid UBX-MON-RF message\n");
    const uint8_t *body = &data[SIVO_UBX_HEADER_BYTES];
    const uint8_t blocks = body[kRfBlockCountByte];
    const uint32_t at = kRfBlocksAt + kRfBlockBytes * Block;
    if (Block >= blocks || at + kRfBlockBytes > payload) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid RF block index\n");
        return KEP_INVALID_PARAMETER;
    }
    state->AntennaStatus = body[at + kAntennaStatusByte];
    state->AntennaPower = body[at + kAntennaPowerByte];
    state->NoiseLevel = static_cast<uint16_t>(body[at + kNoiseLevelByte] | body[at + kNoiseLevelByte + 1] << 8);
    if (BlockCount != nullptr) {
        *static_cast<uint8_t *>(BlockCount) = blocks;
    }
    KepDebugPrint(kSivoModuleLog, "Block: %d", Block);
    KepDebugPrint(kSivoModuleLog, "\tAntenna status: %d", static_cast<int>(state->AntennaStatus));
    KepDebugPrint(kSivoModuleLog, "\tAntenna power: %d", static_cast<int>(state->AntennaPower));
    KepDebugPrint(kSivoModuleLog, "\tNoise level: %d\n", state->NoiseLevel);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGpsSendConfig(KEP_ADAPTER_HANDLE Handle, uint8_t MessageId, void *Payload, uint16_t PayloadLength)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoGpsSendConfig")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Payload == nullptr || PayloadLength == 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Payload is NULL or PayloadLength is 0\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *) {
        KEP_STATUS status = RequirePresent(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint32_t size = PayloadLength + SIVO_UBX_HEADER_BYTES + SIVO_UBX_CHECKSUM_BYTES;
        auto *message = static_cast<uint8_t *>(KEP_ALLOCATE(size));
        if (message == nullptr) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to allocate UBX message buffer\n");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        std::memcpy(message + SIVO_UBX_HEADER_BYTES, Payload, PayloadLength);
        status = FrameUbx(SIVO_UBX_CLASS_CFG, MessageId, PayloadLength, message);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "UBX message: ");
            for (uint32_t i = 0; i < size; i++) {
                KepDebugPrint(kSivoModuleLog, "0x%02x ", message[i]);
            }
            KepDebugPrint(kSivoModuleLog, "\n");
            status = _KepSivoGpsWriteData(Handle, message, size, true);
            KepDebugPrint(kSivoModuleLog, status == KEP_SUCCESS ? "GPS config data successfully written"
                                                                : "ERROR: Failed to write GPS config data");
        }
        KEP_FREE(message);
        return status;
    });
}

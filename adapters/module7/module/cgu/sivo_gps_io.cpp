// The GNSS receiver of the 100-gigabit time-sync boards on the firmware's
// I2C commands: its presence (the expander's active-low line), raw reads
// of its data stream, writes with the receiver's acknowledgement, and the
// UBX checksum.
#include "kepos_time.h"
#include "sivo_aq_desc.h"
#include "sivo_cgu.h"
#include "sivo_cgu_ops.h"
#include "sivo_controlq.h"
#include "sivo_port_cmds.h"

namespace {

constexpr uint16_t kGpsBusAddress = 0x42;
constexpr uint8_t kGpsNodeContext = 0x50;
constexpr uint8_t kGpsNodeIndex = 2;
constexpr uint8_t kCountRegister = 0xFD;
constexpr uint8_t kDataRegister = 0xFF;
constexpr uint8_t kCountReadParameter = 0x82; // two bytes of a two-byte register
constexpr uint32_t kCountPolls = 255;
constexpr uint32_t kCountPollMs = 10;
constexpr uint32_t kAckSearchReads = 4095;
constexpr uint32_t kAckTailBytes = 9;
constexpr uint32_t kAckIdIndex = 2;
constexpr uint32_t kGroupBytes = 5;
constexpr uint8_t kPresenceRegister = 0;
constexpr uint8_t kPresenceBit = 0x10;

sivo_aqc_link_topo_addr GpsAddress()
{
    sivo_aqc_link_topo_addr addr = {};
    addr.node_type_ctx = kGpsNodeContext;
    addr.index = kGpsNodeIndex;
    return addr;
}

sivo_status ReadData(sivo_hw *hw, uint8_t *out, uint32_t length)
{
    return sivo_aq_read_i2c(hw, GpsAddress(), kGpsBusAddress, kDataRegister, static_cast<uint8_t>(length), out,
                            nullptr);
}

// The waiting-byte count register, read with its two-byte parameter byte.
sivo_status ReadCount(sivo_hw *hw, uint8_t bytes[2])
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_READ_I2C);
    const sivo_aqc_link_topo_addr addr = GpsAddress();
    sivo_desc_set8(&desc, 18, addr.node_type_ctx);
    sivo_desc_set8(&desc, 19, addr.index);
    sivo_desc_set16(&desc, 22, kCountRegister);
    sivo_desc_set8(&desc, 24, kCountReadParameter);
    sivo_desc_set16(&desc, 26, kGpsBusAddress);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
    if (status == SIVO_SUCCESS) {
        bytes[0] = sivo_desc_get8(&desc, 16);
        bytes[1] = sivo_desc_get8(&desc, 17);
    }
    return status;
}

// The sizes of the I2C commands of a message: groups of five bytes, and
// never a leading byte alone at the end.
uint32_t GroupBytes(uint32_t at, uint32_t length)
{
    const uint32_t left = length - at;
    if (left == kGroupBytes + 1) {
        return kGroupBytes - 1;
    }
    return left < kGroupBytes ? left : kGroupBytes;
}

KEP_STATUS ReadAck(sivo_hw *hw)
{
    uint8_t byte = 0;
    for (uint32_t read = 0; read < kAckSearchReads; read++) {
        if (ReadData(hw, &byte, 1) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read ACK message from GPS module\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        if (byte == SIVO_UBX_SYNC_1) {
            KepDebugPrint(kSivoModuleLog, "Detected ACK message from GPS module\n");
            break;
        }
    }
    uint8_t tail[kAckTailBytes] = {};
    if (ReadData(hw, tail, kAckTailBytes) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read ACK message from GPS module\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (tail[kAckIdIndex] != SIVO_UBX_ID_ACK) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to obtain ACK from GPS module\n");
        return KEP_STATUS_IO_FAILURE;
    }
    KepDebugPrint(kSivoModuleLog, "Successfully read ACK message from GPS module\n");
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoCalcUbxMessageChecksum(const uint8_t *UbxMessage, uint32_t UbxMessageSize, uint8_t *CrcA,
                                          uint8_t *CrcB)
{
    if (UbxMessage == nullptr || CrcA == nullptr || CrcB == nullptr || UbxMessageSize == 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Either UbxMessage/CrcA/CrcB is NULL or UbxMessageSize is 0\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (uint32_t i = 2; UbxMessageSize >= 5 && i + 2 < UbxMessageSize; i++) {
        a = static_cast<uint8_t>(a + UbxMessage[i]);
        b = static_cast<uint8_t>(b + a);
    }
    *CrcA = a;
    *CrcB = b;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *IsGpsPresent)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoIsGpsPresent")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (IsGpsPresent == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: IsGpsPresent is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    *IsGpsPresent = false;
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        if (!sivo_is_gps_in_netlist(hw)) {
            KepDebugPrint(kSivoModuleLog, "GPS not found in netlist\n");
            return KEP_SUCCESS;
        }
        uint8_t pins = 0;
        if (sivo_read_sw_expander_reg(hw, kPresenceRegister, &pins) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to read state of SW expander pins\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        *IsGpsPresent = (pins & kPresenceBit) == 0;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGpsReadData(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataSize)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoGpsReadData")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || DataSize == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Either Data is NULL or DataSize is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        uint16_t waiting = 0;
        for (uint32_t poll = 0; poll < kCountPolls; poll++) {
            uint8_t bytes[2] = {};
            if (ReadCount(hw, bytes) != SIVO_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read data length from GPS module\n");
                *DataSize = 0;
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            waiting = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            if (waiting != 0 && waiting != 0xFFFF) {
                waiting = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
                break;
            }
            KepDelayMilliseconds(kCountPollMs);
        }
        auto *out = static_cast<uint8_t *>(Data);
        uint32_t done = 0;
        while (done < *DataSize && done < waiting) {
            uint32_t piece = SIVO_AQC_I2C_READ_MAX;
            piece = *DataSize - done < piece ? *DataSize - done : piece;
            piece = waiting - done < piece ? waiting - done : piece;
            if (ReadData(hw, out + done, piece) != SIVO_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read data from GPS module\n");
                *DataSize = done;
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            done += piece;
        }
        *DataSize = done;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGpsWriteData(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t DataSize, bool WaitForAck)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoGpsWriteData")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || DataSize < 2) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Data is NULL or DataSize is to small\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        for (uint32_t at = 0; at < DataSize;) {
            const uint32_t group = GroupBytes(at, DataSize);
            if (sivo_aq_write_i2c(hw, GpsAddress(), kGpsBusAddress, Data[at], static_cast<uint8_t>(group - 1),
                                  Data + at + 1, nullptr) != SIVO_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to write data to GPS module over I2C\n");
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            at += group;
        }
        if (!WaitForAck) {
            KepDebugPrint(kSivoModuleLog, "Skipping ACK read\n");
            return KEP_SUCCESS;
        }
        return ReadAck(hw);
    });
}

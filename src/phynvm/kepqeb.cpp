// The QEB PHY's EEPROM behind its I2C-over-MDIO bridge (MDIO device 30).
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyflash.h"
#include "kepphyroute_i.h"
#include "kepqeb.h"

namespace {
constexpr uint32_t kMaskEntry = 0x10000;
constexpr uint32_t kMaskFail = 0x180;
constexpr uint32_t kBridgeDevice = 30;
constexpr uint32_t kStatusDevice = 31;
constexpr uint32_t kCommand = 0xF848;
constexpr uint32_t kAddress = 0xF849;
constexpr uint32_t kStatus = 0xF84A;
constexpr uint32_t kWriteData = 0xF84B;
constexpr uint32_t kEepromStatus = 0xF428;
constexpr uint32_t kLastAddress = KEP_QEB_EEPROM_SIZE - 1;
constexpr uint32_t kProgressStep = 200;

KEP_STATUS Fail(KEP_STATUS Status, const char *Message)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "%s", Message);
    }
    return Status;
}

KEP_STATUS First(KEP_STATUS Current, KEP_STATUS Next) { return Current != KEP_SUCCESS ? Current : Next; }

// Address bits 15-0 into the address register; the command register keeps
// its other bits and gets bit 8 (read) and bit 11 (address bit 16).
KEP_STATUS StartOperation(KEP_ADAPTER_HANDLE Handle, uint32_t Address, bool Read, const char *CommandMessage)
{
    KEP_STATUS status = Fail(_KepPhyWriteEx(Handle, kBridgeDevice, kAddress, static_cast<uint16_t>(Address)),
                             "Can't write address to I2C/MDIO interface.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t command = 0;
    status = _KepPhyReadEx(Handle, kBridgeDevice, kCommand, &command);
    if (status == KEP_SUCCESS) {
        command = static_cast<uint16_t>(command & ~0x0900);
        command = static_cast<uint16_t>(command | (Read ? 0x0100 : 0) | ((Address & 0x10000) != 0 ? 0x0800 : 0));
        status = _KepPhyWriteEx(Handle, kBridgeDevice, kCommand, command);
    }
    return Fail(status, CommandMessage);
}

// Runs Operation on every address below Count under the PHY ownership;
// a failure logs Message and ends the run.
template <typename Operation>
KEP_STATUS OwnedRun(KEP_ADAPTER_HANDLE Handle, uint32_t Count, KEP_PROGRESS_CALLBACK Progress, const char *Message,
                    Operation Run)
{
    bool taken = false;
    KEP_STATUS status = Fail(_KepTakePhyOwnership(Handle, &taken), "Can't disable link manageability.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Run(-1);
    for (uint32_t i = 0; status == KEP_SUCCESS && i < Count; i++) {
        if (Progress != nullptr && i % kProgressStep == 0) {
            _KepReportPhyProgress(Progress, i, Count);
        }
        status = Fail(Run(static_cast<int64_t>(i)), Message);
    }
    if (status == KEP_SUCCESS && Progress != nullptr) {
        _KepReportPhyProgress(Progress, 100, 100);
    }
    return First(status, _KepGivePhyOwnership(Handle, taken));
}
} // namespace

KEP_STATUS _KepQebWaitForEepromOperationCompletion(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte)
{
    KepDelayMicroseconds(100);
    uint16_t status = 0;
    bool busy = true;
    for (uint32_t read = 0; read < 200; read++) {
        // A status that cannot be read ends the wait as a time-out.
        if (_KepPhyReadEx(Handle, kBridgeDevice, kStatus, &status) != KEP_SUCCESS) {
            break;
        }
        uint32_t code = status >> 8 & 0x7;
        if (code != 2) {
            KepDebugPrint(kMaskFail, "Operation completed with status code %d.\n", static_cast<int>(code));
            busy = false;
            break;
        }
        KepDelayMicroseconds(200);
    }
    if (Byte != nullptr) {
        *Byte = static_cast<uint8_t>(status);
    }
    uint32_t code = status >> 8 & 0x7;
    return !busy && code <= 1 ? KEP_SUCCESS : KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepQebReadPhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Value)
{
    KEP_STATUS status = StartOperation(Handle, Address, true, "Can't write address to I2C/MDIO interface.\n");
    uint8_t byte = 0;
    if (status == KEP_SUCCESS) {
        status = _KepQebWaitForEepromOperationCompletion(Handle, &byte);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "Read fgailed at address 0x%04X.\n", Address);
        return status;
    }
    *Value = byte;
    KepDebugPrint(kMaskFail, "Successful read reom address 0x%04X.\n", Address);
    return KEP_SUCCESS;
}

KEP_STATUS _KepQebWritePhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t Value)
{
    KEP_STATUS status = Fail(_KepPhyWriteEx(Handle, kBridgeDevice, kAddress, static_cast<uint16_t>(Address)),
                             "Can't write address to I2C/MDIO interface.\n");
    uint16_t data = 0;
    if (status == KEP_SUCCESS) {
        status = _KepPhyReadEx(Handle, kBridgeDevice, kWriteData, &data);
        if (status == KEP_SUCCESS) {
            status = _KepPhyWriteEx(Handle, kBridgeDevice, kWriteData, static_cast<uint16_t>((data & 0xFF00) | Value));
        }
        status = Fail(status, "Can't write data to I2C/MDIO interface.\n");
    }
    if (status == KEP_SUCCESS) {
        status = StartOperation(Handle, Address, false, "Can't execute I2C/MDIO command.\n");
    }
    uint8_t written = 0;
    if (status == KEP_SUCCESS) {
        status = _KepQebWaitForEepromOperationCompletion(Handle, &written);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "Write fgailed at address 0x%04X.\n", Address);
        return status;
    }
    if (written != Value) {
        KepDebugPrint(kMaskFail,
                      "Write should be successful at address 0x%04X but values wanted (0x%X) and written (0x%X) "
                      "differs.\n",
                      Address, Value, written);
    }
    KepDebugPrint(kMaskFail, "Successful write to address 0x%04X.\n", Address);
    return KEP_SUCCESS;
}

KEP_STATUS _KepQebReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Value)
{
    if (Address > kLastAddress || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = Fail(_KepTakePhyOwnership(Handle, &taken), "Can't prepare EEPROM access.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepQebReadPhyEepromByte(Handle, Address, Value);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepQebWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t Value)
{
    if (Address > kLastAddress) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = Fail(_KepTakePhyOwnership(Handle, &taken), "Can't disable link manageability.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepQebWritePhyEepromByte(Handle, Address, Value);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepQebWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Data == nullptr || Length > KEP_QEB_EEPROM_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Data);
    return OwnedRun(Handle, Length, Progress, "Can't write byte to QEBs EEPROM.\n", [&](int64_t i) {
        return i < 0 ? KEP_SUCCESS : _KepQebWritePhyEepromByte(Handle, static_cast<uint32_t>(i), bytes[i]);
    });
}

KEP_STATUS _KepQebReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Buffer == nullptr || Length < KEP_QEB_EEPROM_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    // The EEPROM's bytes; a larger buffer keeps its tail.
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    return OwnedRun(Handle, KEP_QEB_EEPROM_SIZE, Progress, "Can't read byte from QEBs EEPROM.\n", [&](int64_t i) {
        if (i < 0) {
            return Fail(_KepQebWaitForEepromOperationCompletion(Handle, nullptr),
                        "Timeout in waiting for QEBs I2C interface.\n");
        }
        return _KepQebReadPhyEepromByte(Handle, static_cast<uint32_t>(i), &bytes[i]);
    });
}

KEP_STATUS _KepQebDetectPhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint16_t eepromStatus = 0;
    KEP_STATUS status =
        Fail(_KepPhyReadEx(Handle, kStatusDevice, kEepromStatus, &eepromStatus), "Can't read EEPROM status.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((eepromStatus & 0x2) == 0) {
        uint8_t byte = 0;
        status = _KepQebReadPhyEeprom8(Handle, 0, &byte);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(kMaskFail, "QEB EEPROM detected..\n");
    KEP_PHY_EEPROM_INFO &information = _KepGetAdapterStructure(Handle)->ApiState.PhyEepromInfo;
    information.Detected = 1;
    information.SizeInBytes = KEP_QEB_EEPROM_SIZE;
    return KEP_SUCCESS;
}

KEP_STATUS _KepQebErasePhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return OwnedRun(Handle, KEP_QEB_EEPROM_SIZE, nullptr, "Can't erase byte in QEBs EEPROM.\n", [&](int64_t i) {
        return i < 0 ? KEP_SUCCESS : _KepQebWritePhyEepromByte(Handle, static_cast<uint32_t>(i), 0);
    });
}

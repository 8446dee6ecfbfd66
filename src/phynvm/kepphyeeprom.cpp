// The Cortina PHY's configuration EEPROM behind its PHY registers: byte
// reads and writes, reload, erase, image reads and writes under the PHY
// ownership, and the PHY's detection over MDIO or I2C.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepphynvm.h"
#include "kepphyroute_i.h"

namespace {
constexpr uint32_t kMaskEntry = 0x10000;
constexpr uint32_t kMaskFail = 0x180;
constexpr uint32_t kMaskDetect = 0x200;

constexpr uint32_t kReloadStatus = 0x5001;
constexpr uint32_t kCommand = 0x5005;
constexpr uint32_t kStatus = 0x5006;
constexpr uint32_t kAddress = 0x5007;
constexpr uint32_t kReadData = 0x5008;
constexpr uint32_t kWriteData = 0x5009;
constexpr uint32_t kImageWriteMode = 0x0011;
constexpr uint32_t kImageDone = 0x0014;
constexpr uint32_t kReload = 0x000D;

KEP_ADAPTER_API_STATE &State(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->ApiState; }

KEP_STATUS First(KEP_STATUS Current, KEP_STATUS Next) { return Current != KEP_SUCCESS ? Current : Next; }

// Polls the done bit up to 500 times, 1 ms apart: 0 when it came, NotDone
// when it did not, or the failed read's status.
KEP_STATUS WaitDone(KEP_ADAPTER_HANDLE Handle, KEP_STATUS NotDone)
{
    for (uint32_t poll = 0; poll < 500; poll++) {
        uint16_t status = 0;
        KEP_STATUS result = _KepPhyRead(Handle, kStatus, &status);
        if (result != KEP_SUCCESS) {
            return result;
        }
        if ((status & 0x1) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    return NotDone;
}

// Gives the ownership back for 5 ms and takes it again (only an ownership
// this operation took).
KEP_STATUS Breathe(KEP_ADAPTER_HANDLE Handle, bool *Taken)
{
    if (!*Taken) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepGivePhyOwnership(Handle, true);
    *Taken = false;
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(5);
    return _KepTakePhyOwnership(Handle, Taken);
}

KEP_STATUS Found(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    KEP_ADAPTER_API_STATE &state = State(Handle);
    state.ExternalPhyAddress = Address;
    state.PhyEepromInfo.SizeInBytes = KEP_CORTINA_EEPROM_SIZE;
    state.PhyEepromInfo.Detected = 1;
    KepDebugPrint(kMaskDetect, "Detected Cortina PHY at address 0x%04X\n", Address);
    return KEP_SUCCESS;
}

// Not found: an earlier detection still stands (true), else the failure line.
bool KeepEarlierDetection(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_API_STATE &state = State(Handle);
    if (state.PhyEepromInfo.Detected != 0) {
        KepDebugPrint(kMaskDetect, "Detected Cortina PHY at address 0x%04X\n", state.ExternalPhyAddress);
        return true;
    }
    KepDebugPrint(kMaskDetect, "Unable to detect Cortina PHY!\n");
    return false;
}

bool IsCortina(KEP_STATUS Status, uint16_t Identifier)
{
    return Status == KEP_SUCCESS && Identifier == KEP_CORTINA_PHY_IDENTIFIER;
}
} // namespace

KEP_STATUS _KepCortinaReadPhyEeprom8Unlocked(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KEP_STATUS status = _KepPhyWrite(Handle, kAddress, static_cast<uint16_t>(Offset));
    status = First(status, status == KEP_SUCCESS ? _KepPhyWrite(Handle, kCommand, 1) : status);
    status = First(status, status == KEP_SUCCESS ? WaitDone(Handle, KEP_STATUS_EEPROM_READ_FAILED) : status);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t data = 0;
    status = _KepPhyRead(Handle, kReadData, &data);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint8_t>(data);
    }
    return status;
}

KEP_STATUS _KepCortinaWritePhyEeprom8Unlocked(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    KEP_STATUS status = _KepPhyWrite(Handle, kAddress, static_cast<uint16_t>(Offset));
    status = First(status, status == KEP_SUCCESS ? _KepPhyWrite(Handle, kWriteData, Value) : status);
    status = First(status, status == KEP_SUCCESS ? _KepPhyWrite(Handle, kCommand, 2) : status);
    return First(status, status == KEP_SUCCESS ? WaitDone(Handle, KEP_STATUS_EEPROM_WRITE_FAILED) : status);
}

KEP_STATUS _KepCortinaReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = _KepTakePhyOwnership(Handle, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepCortinaReadPhyEeprom8Unlocked(Handle, Offset, Value);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepCortinaWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    bool taken = false;
    KEP_STATUS status = _KepTakePhyOwnership(Handle, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepCortinaWritePhyEeprom8Unlocked(Handle, Offset, Value);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepCortinaReadPhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return _KepCortinaReadPhyEeprom8(Handle, Offset, Value);
}

KEP_STATUS _KepCortinaWritePhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return _KepCortinaWritePhyEeprom8(Handle, Offset, Value);
}

KEP_STATUS _KepCortinaReloadPhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KepDelayMilliseconds(100);
    uint32_t polls = 0;
    KEP_STATUS status = _KepPhyWrite(Handle, kReload, 0xDEAD);
    while (status == KEP_SUCCESS && polls < 10) {
        KepDelayMilliseconds(100);
        uint16_t reload = 0;
        status = _KepPhyRead(Handle, kReloadStatus, &reload);
        if (status != KEP_SUCCESS) {
            break;
        }
        if ((reload & 0x6) != 0) {
            KepDebugPrint(kMaskFail, "Reload PHY failed.\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if ((reload & 0x1) != 0) {
            KepDebugPrint(kMaskFail, "Reload PHY successful after %dms.\n", static_cast<int>(100 * polls));
            return KEP_SUCCESS;
        }
        polls++;
    }
    if (status == KEP_SUCCESS || status == KEP_STATUS_TIMEOUT) {
        KepDebugPrint(kMaskFail, "Reload PHY timeout after %dms.\n", static_cast<int>(100 * polls));
        return KEP_STATUS_TIMEOUT;
    }
    KepDebugPrint(kMaskFail, "Reload PHY failed.\n");
    return status;
}

KEP_STATUS _KepCortinaErasePhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return _KepCortinaWritePhyEeprom8(Handle, 0, 0);
}

KEP_STATUS _KepCortinaReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Count,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The EEPROM holds 0xFFFF bytes; a larger buffer keeps its tail.
    uint32_t count = Count > KEP_CORTINA_EEPROM_SIZE ? KEP_CORTINA_EEPROM_SIZE : Count;
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    bool taken = false;
    KEP_STATUS status = _KepTakePhyOwnership(Handle, &taken);
    for (uint32_t i = 0; status == KEP_SUCCESS && i < count; i++) {
        if (i % 256 == 0) {
            _KepReportPhyProgress(Progress, i, count);
        }
        if (i % 512 == 0) {
            status = Breathe(Handle, &taken);
        }
        if (status == KEP_SUCCESS) {
            status = _KepCortinaReadPhyEeprom8Unlocked(Handle, i, &bytes[i]);
        }
    }
    if (status == KEP_SUCCESS) {
        _KepReportPhyProgress(Progress, 100, 100);
    }
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepCortinaWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Data);
    bool taken = false;
    KEP_STATUS status = _KepTakePhyOwnership(Handle, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepPhyWrite(Handle, kImageWriteMode, 1);
    if (status != KEP_SUCCESS) {
        (void)_KepGivePhyOwnership(Handle, taken);
        return status;
    }
    if (Length > 0) {
        // Byte 0 is cleared first so the PHY does not load the image until the
        // real byte 0 is written last. Its status is not used: the byte writes
        // that follow go through the same registers, and the final write of
        // byte 0 decides whether the image becomes valid.
        (void)_KepCortinaWritePhyEeprom8Unlocked(Handle, 0, 0);
        for (uint32_t i = 1; status == KEP_SUCCESS && i < Length; i++) {
            if (i % 256 == 0) {
                _KepReportPhyProgress(Progress, i, Length);
            }
            if (i % 512 == 0) {
                status = Breathe(Handle, &taken);
            }
            if (status == KEP_SUCCESS) {
                status = _KepCortinaWritePhyEeprom8Unlocked(Handle, i, bytes[i]);
            }
        }
        if (status == KEP_SUCCESS) {
            status = _KepCortinaWritePhyEeprom8Unlocked(Handle, 0, bytes[0]);
        }
    }
    _KepReportPhyProgress(Progress, 100, 100);
    status = First(status, _KepPhyWrite(Handle, kImageWriteMode, 0));
    status = First(status, _KepPhyWrite(Handle, kImageDone, 0xD232));
    status = First(status, _KepGivePhyOwnership(Handle, taken));
    return First(status, _KepCortinaReloadPhyEeprom(Handle));
}

KEP_STATUS _KepCortinaDetectMdioPhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint32_t phyId = 0;
    // Read for its debug lines; the probe below decides.
    (void)_KepPhyId(Handle, &phyId);
    uint16_t identifier = 0;
    KEP_STATUS firstStatus = _KepPhyReadEx(Handle, 0, 0, &identifier);
    if (IsCortina(firstStatus, identifier)) {
        return Found(Handle, KepGetPhyAddress(Handle));
    }
    for (uint32_t address = 0; address < 32; address++) {
        if (KepSetPhyAddress(Handle, address) != KEP_SUCCESS) {
            continue;
        }
        KEP_STATUS status = _KepPhyReadEx(Handle, 0, 0, &identifier);
        if (IsCortina(status, identifier)) {
            return Found(Handle, address);
        }
    }
    if (KeepEarlierDetection(Handle)) {
        return KEP_SUCCESS;
    }
    // Registers that read without failing but show no Cortina PHY still
    // mean that no PHY was found.
    return firstStatus != KEP_SUCCESS ? firstStatus : KEP_STATUS_HARDWARE_FAILURE;
}

KEP_STATUS _KepCortinaDetectI2CPhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint32_t phyId = 0;
    // Read for its debug lines; the probe below decides.
    (void)_KepPhyId(Handle, &phyId);
    uint16_t value = 0;
    KEP_STATUS status = _KepI2cReadCombined(Handle, KEP_CORTINA_I2C_ADDRESS, &value, 0);
    if (IsCortina(status, value)) {
        return Found(Handle, KEP_CORTINA_I2C_ADDRESS);
    }
    for (uint32_t address = 0; address < 256; address += 2) {
        value = 0;
        status = _KepI2cReadCombined(Handle, static_cast<uint16_t>(address), &value, 0);
        if (IsCortina(status, value)) {
            return Found(Handle, address);
        }
    }
    KeepEarlierDetection(Handle);
    return KEP_STATUS_HARDWARE_FAILURE;
}

uint32_t _KepCortinaGetPhyAddress(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_PHY_EEPROM_INFO information = {};
    // Fills the cached PHY state that the address comes from.
    (void)KepGetPhyEepromInfo(Handle, &information);
    return State(Handle).ExternalPhyAddress;
}

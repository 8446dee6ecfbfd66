// Firmware upload into the QEB PHY: a module taken from the combined
// microcode image (or the image itself when it is one module), written
// word by word into the NIMB RAM, or burst over the SBus into the
// instruction memory of the SBus controller or the SerDes, whose CRC the
// PHY then checks. Also the read-back of the NIMB RAM.
#include <vector>

#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "kepqeb.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kUcodeModule = 9;
constexpr uint16_t kNimbReadCommand = 1;
constexpr uint16_t kNimbWriteCommand = 2;
constexpr uint16_t kNimbBusy = 0x0002;
constexpr uint16_t kNimbWriteIncrement = 0x0002;
constexpr uint16_t kNimbReadIncrement = 0x0001;
constexpr uint32_t kNimbPolls = 20;
constexpr uint32_t kProgressStep = 200;
constexpr uint16_t kSbusWriteOperation = 0x21;
constexpr uint32_t kSbusController = 0xFD;
constexpr uint32_t kSerdesBroadcast = 0xFF;
constexpr uint32_t kFirstSerdes = 1;
constexpr uint16_t kSbusUploadAddress = 0xFD14;
constexpr uint16_t kSerdesUploadAddress = 0xFF0A;
constexpr uint32_t kSbusCrcGood = 1;
constexpr KEP_SBUS_INTERRUPT kSbusCrcCheck = {1, 2, 0};
constexpr KEP_SBUS_INTERRUPT kSerdesCrcCheck = {2, 0x3C0000, 0xFF};

struct SbusStep {
    uint32_t Receiver;
    uint32_t Register;
    uint32_t Value;
    const char *Message;
};

const SbusStep kSbusPrepare[] = {
    {kSbusController, 1, 0xC0, "Can't disable SPICO for SBus.\n"},
    {kSbusController, 1, 0x240, "Can't enable IMEM for SBus.\n"},
    {kSbusController, 3, 0x80000000u, "Can't set burst upload for SBus.\n"},
};
const SbusStep kSerdesPrepare[] = {
    {kSerdesBroadcast, 7, 0x11, "Can't disable SPICO for SerDes.\n"},
    {kSerdesBroadcast, 7, 0x10, "Can't clear SPICO reset for SerDes.\n"},
    {kSerdesBroadcast, 0, 0x40000000u, "Can't set burst IMEM upload for SerDes.\n"},
};
const SbusStep kSbusRestore[] = {
    {kSbusController, 1, 0x40, "Can't clear IMEM for SBus.\n"},
    {kSbusController, 0x16, 0xC0000, "Can't turn on ECC for SBus.\n"},
    {kSbusController, 1, 0x140, "Can't enable SPICO for SBus.\n"},
};
const SbusStep kSerdesRestore[] = {
    {kSerdesBroadcast, 0, 0, "Can't clear IMEM for SerDes.\n"},
    {kSerdesBroadcast, 0x0B, 0xC0000, "Can't turn on ECC for SerDes.\n"},
    {kSerdesBroadcast, 7, 2, "Can't enable SPICO for SerDes.\n"},
    {kSerdesBroadcast, 8, 0, "Can't enable core interrupt for SerDes.\n"},
};

template <size_t N> KEP_STATUS RunSteps(KEP_ADAPTER_HANDLE Handle, const SbusStep (&Steps)[N])
{
    for (const SbusStep &step : Steps) {
        KEP_STATUS status =
            _KepDorvQebFail(_KepSbusWrite(Handle, step.Receiver, step.Register, step.Value), step.Message);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Done, uint32_t Total)
{
    if (Progress != nullptr && Done % kProgressStep == 0) {
        Progress(static_cast<uint32_t>(static_cast<uint64_t>(Done) * 100 / Total));
    }
}

// Starts a NIMB RAM command and waits up to 20 reads, 100 us apart, for
// its busy bit; a command still busy after them is not an error.
KEP_STATUS RunNimbCommand(KEP_ADAPTER_HANDLE Handle, uint16_t Command)
{
    KEP_STATUS status = _KepDorvQebWrite(Handle, DORV_QEB_NIMB_COMMAND, Command);
    for (uint32_t poll = 0; status == KEP_SUCCESS && poll < kNimbPolls; poll++) {
        uint16_t value = 0;
        status = _KepDorvQebRead(Handle, DORV_QEB_NIMB_COMMAND, &value);
        if (status != KEP_SUCCESS || (value & kNimbBusy) == 0) {
            break;
        }
        KepDelayMicroseconds(100);
    }
    return status;
}

KEP_STATUS CheckSbusCrc(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t reply = 0;
    KEP_STATUS status = _KepSbusSendInterrupt(Handle, kSbusController, kSbusCrcCheck, 0, &reply);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read data delivered by interrupt for SBus.\n");
        return status;
    }
    if (reply != kSbusCrcGood) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "CRC check failed for SBus.\n");
        return KEP_STATUS_EEPROM_FW_CRC_MISMATCH;
    }
    return KEP_SUCCESS;
}

// The interrupt's own check (low byte 0) fails on a rejected CRC too; the
// reply is kept then.
KEP_STATUS CheckSerdesCrc(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t reply = 0xFFFF;
    KEP_STATUS status = _KepSbusSendInterrupt(Handle, kFirstSerdes, kSerdesCrcCheck, 0, &reply);
    if (status != KEP_SUCCESS && status != KEP_STATUS_IO_FAILURE) {
        return status;
    }
    if ((reply & 0xFF) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "CRC check failed for SerDes.\n");
        return KEP_STATUS_EEPROM_FW_CRC_MISMATCH;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvQebGetUcodeModuleFromBuffer(uint32_t Kind, const uint16_t *Words, uint32_t WordCount,
                                               const uint16_t **Module, uint32_t *ModuleWords)
{
    if (Kind < DORV_QEB_MODULE_SBUS || Kind > DORV_QEB_MODULE_NIMB || Words == nullptr || WordCount <= Kind) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t headerWords = Kind == DORV_QEB_MODULE_NIMB ? 2 : 3;
    uint32_t header = Kind + Words[Kind];
    if (header >= WordCount || headerWords > WordCount - header) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t length = Words[header];
    if (length < headerWords || length > WordCount - header) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *Module = Words + header + headerWords;
    *ModuleWords = length - headerWords;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvQebUploadNimbFirmware(KEP_ADAPTER_HANDLE Handle, const uint16_t *Words, uint32_t Count, bool Reset,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    if (Words == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Count > DORV_QEB_NIMB_WORDS) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (Reset) {
        KEP_STATUS status = _KepDorvQebFail(_KepDorvQebResetPhyEx(Handle, DORV_QEB_RESET_PART1 | DORV_QEB_RESET_PART3),
                                            "Can't reset QEB.\n");
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KEP_STATUS status = _KepDorvQebFail(_KepDorvQebModify(Handle, DORV_QEB_DEVICE, DORV_QEB_NIMB_CONTROL, 0,
                                                          kNimbWriteIncrement),
                                        "Can't set auto incrementation.\n");
    if (status == KEP_SUCCESS) {
        status = _KepDorvQebFail(_KepDorvQebWrite(Handle, DORV_QEB_NIMB_START, 0),
                                 "Can't set starting address in PHY NIMB RAM.\n");
    }
    for (uint32_t i = 0; status == KEP_SUCCESS && i < Count; i++) {
        status = _KepDorvQebWrite(Handle, DORV_QEB_NIMB_WRITE_DATA, Words[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write data to NIMB RAM, address %#X.\n", i);
            break;
        }
        status = RunNimbCommand(Handle, kNimbWriteCommand);
        Report(Progress, i, Count);
    }
    // The PHY leaves reset whatever the loop did.
    KEP_STATUS released = Reset ? _KepDorvQebWrite(Handle, DORV_QEB_RESET_CONTROL, 0) : KEP_SUCCESS;
    KepDelayMilliseconds(100);
    uint16_t nimbStatus = 0;
    KEP_STATUS read = _KepDorvQebRead(Handle, DORV_QEB_NIMB_STATUS, &nimbStatus);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return released != KEP_SUCCESS ? released : read;
}

KEP_STATUS _KepDorvQebUploadFirmwareIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, const uint16_t *Words,
                                             uint32_t Count, KEP_PROGRESS_CALLBACK Progress)
{
    if ((Kind != DORV_QEB_MODULE_SBUS && Kind != DORV_QEB_MODULE_SERDES) || Words == nullptr || Count < 2) {
        return KEP_INVALID_PARAMETER;
    }
    bool sbus = Kind == DORV_QEB_MODULE_SBUS;
    KEP_STATUS status = sbus ? RunSteps(Handle, kSbusPrepare) : RunSteps(Handle, kSerdesPrepare);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't configure indirect FW upload for module.\n");
        return status;
    }
    status = _KepDorvQebFail(_KepDorvQebWrite(Handle, DORV_QEB_SBUS_OPERATION, kSbusWriteOperation),
                             "Can't set write operation.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepDorvQebFail(
        _KepDorvQebWrite(Handle, DORV_QEB_SBUS_ADDRESS, sbus ? kSbusUploadAddress : kSerdesUploadAddress),
        "Can't set device address for write.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t total = Count / 2;
    for (uint32_t i = 0; i < total; i++) {
        uint32_t word = static_cast<uint32_t>(Words[2 * i]) | static_cast<uint32_t>(Words[2 * i + 1]) << 16;
        status = _KepDorvQebFail(_KepSbusWriteData(Handle, word), "Can't burst write data.\n");
        if (status != KEP_SUCCESS) {
            return status;
        }
        Report(Progress, i, total);
    }
    status = sbus ? RunSteps(Handle, kSbusRestore) : RunSteps(Handle, kSerdesRestore);
    if (status == KEP_SUCCESS) {
        status = sbus ? CheckSbusCrc(Handle) : CheckSerdesCrc(Handle);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't restore previous configuration.\n");
    }
    return status;
}

KEP_STATUS _KepDorvQebUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Image, uint32_t Size,
                                           KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Size < 2) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t moduleSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, kUcodeModule, &moduleSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The image's little-endian words, whatever the buffer's alignment.
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    std::vector<uint16_t> image(Size / 2);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    const uint16_t *words = image.data();
    uint32_t count = static_cast<uint32_t>(image.size());
    if (moduleSize <= Size) {
        status = _KepDorvQebGetUcodeModuleFromBuffer(Kind, words, count, &words, &count);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't get uCode from buffer.\n");
            return status;
        }
    }
    status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't disable link management.\n");
    } else if (Kind == DORV_QEB_MODULE_SBUS || Kind == DORV_QEB_MODULE_SERDES) {
        status = _KepDorvQebUploadFirmwareIndirect(Handle, Kind, words, count, Progress);
    } else if (Kind == DORV_QEB_MODULE_NIMB) {
        status = _KepDorvQebUploadNimbFirmware(Handle, words, count, true, Progress);
    } else {
        status = KEP_INVALID_PARAMETER;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't upload PHY FW module.\n");
    }
    (void)KepReleasePhyInterface(Handle);
    return status;
}

KEP_STATUS _KepDorvQebDownloadNimbFirmware(KEP_ADAPTER_HANDLE Handle, uint16_t *Words, uint32_t *Count)
{
    if (Words == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Count = DORV_QEB_NIMB_WORDS;
    KEP_STATUS status = _KepDorvQebModify(Handle, DORV_QEB_DEVICE, DORV_QEB_NIMB_CONTROL, 0, kNimbReadIncrement);
    if (status == KEP_SUCCESS) {
        status = _KepDorvQebWrite(Handle, DORV_QEB_NIMB_START, 0);
    }
    for (uint32_t i = 0; status == KEP_SUCCESS && i < DORV_QEB_NIMB_WORDS; i++) {
        status = RunNimbCommand(Handle, kNimbReadCommand);
        if (status == KEP_SUCCESS) {
            status = _KepDorvQebRead(Handle, DORV_QEB_NIMB_READ_DATA, &Words[i]);
        }
    }
    return status;
}

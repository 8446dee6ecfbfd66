// The NVR interface of an external PHY's flash: configuration, busy tests,
// the flash status, taking the interface from the PHY's processor and giving
// it back, write enable and the DataFlash page size.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyflash_i.h"
#include "kepphyroute_i.h"

using namespace kep_phyflash;

namespace kep_phyflash {

KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepPhyReadEx(Handle, KEP_PHY_NVR_DEVICE, Register, Value);
}

KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepPhyWriteEx(Handle, KEP_PHY_NVR_DEVICE, Register, Value);
}

KEP_STATUS Check(KEP_STATUS Status, uint32_t Mask, const char *Message)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(Mask, "%s", Message);
    }
    return Status;
}

KEP_PHY_FLASH_INFO &FlashInfo(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->ApiState.PhyFlashInfo; }

bool IsDataFlash(KEP_ADAPTER_HANDLE Handle) { return FlashInfo(Handle).FamilyField1 == KEP_PHY_DATAFLASH_ID; }

KEP_STATUS Configure(KEP_ADAPTER_HANDLE Handle, uint32_t DataBytes, uint32_t SecondCount, uint32_t AddressBytes)
{
    return Check(_KepAquantiaChangePhyNvrConfig(Handle, DataBytes, SecondCount, AddressBytes), kMaskFail,
                 "Can't change NVR configuration.\n");
}

KEP_STATUS WaitCommand(KEP_ADAPTER_HANDLE Handle, uint16_t Bits, uint32_t Polls, uint32_t DelayUs)
{
    for (uint32_t poll = 0; poll < Polls; poll++) {
        uint16_t control = 0;
        KEP_STATUS status = Read(Handle, kNvrControl, &control);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((control & Bits) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(DelayUs);
    }
    return KEP_STATUS_TIMEOUT;
}

} // namespace kep_phyflash

namespace {
// Reads a register and writes it back changed: (value & ~Clear) | Set.
KEP_STATUS Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Clear, uint16_t Set, const char *ReadMessage,
                  const char *WriteMessage)
{
    uint16_t value = 0;
    KEP_STATUS status = Check(Read(Handle, Register, &value), kMaskFail, ReadMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Check(Write(Handle, Register, static_cast<uint16_t>((value & ~Clear) | Set)), kMaskFail, WriteMessage);
}
} // namespace

KEP_STATUS _KepAquantiaSetPhyFlashOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Check(Write(Handle, kAddressHigh, static_cast<uint16_t>(Offset >> 16)), kMaskRange,
                              "Can't set required offset - high word.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Check(Write(Handle, kAddressLow, static_cast<uint16_t>(Offset)), kMaskRange,
                 "Can't set required offset - low word.\n");
}

KEP_STATUS _KepAquantiaChangePhyNvrConfig(KEP_ADAPTER_HANDLE Handle, uint32_t DataBytes, uint32_t SecondCount,
                                          uint32_t AddressBytes)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    const char *readMessage = "Can't read PHY NVR configuration register 1.\n";
    const char *writeMessage = "Can't write PHY NVR configuration register 1.\n";
    KEP_STATUS status = Modify(Handle, kProvisioning2, 0, 0x0100, readMessage, writeMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t counts = static_cast<uint16_t>((DataBytes & 0x7) << 8 | (SecondCount & 0x7) << 4 | (AddressBytes & 0x3));
    return Modify(Handle, kConfiguration1, 0x0773, counts, readMessage, writeMessage);
}

bool _KepAquantiaIsPhyNvrBusy(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint16_t control = 0;
    if (Check(Read(Handle, kNvrControl, &control), kMaskFail, "Can't read PHY global control 2 register.\n") !=
        KEP_SUCCESS) {
        return true;
    }
    return (control & kInterfaceBusy) != 0;
}

KEP_STATUS _KepAquantiaWaitForNvr(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    for (uint32_t poll = 0; poll < 300; poll++) {
        if (!_KepAquantiaIsPhyNvrBusy(Handle)) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(10);
    }
    KepDebugPrint(kMaskRange, "Timeout, PHY NVR is busy.\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepAquantiaGetPhyFlashControl(KEP_ADAPTER_HANDLE Handle, uint16_t *Status)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Configure(Handle, 1, 0, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t command = IsDataFlash(Handle) ? 0x80D7 : 0x8005;
    status = Check(Write(Handle, kNvrControl, command), kMaskFail, "Can't write command to external PHY.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WaitCommand(Handle, kCommandRunning, kCommandPolls, kCommandPollUs);
    if (status != KEP_SUCCESS) {
        return Check(status, kMaskFail, "Can't read data from PHY.\n");
    }
    return Check(Read(Handle, kDataLow, Status), kMaskFail, "Can't read flash status register from external PHY.\n");
}

bool _KepAquantiaIsPhyFlashBusy(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint16_t status = 0;
    if (Check(_KepAquantiaGetPhyFlashControl(Handle, &status), kMaskFail, "Can't read PHY flash control register.\n") !=
        KEP_SUCCESS) {
        return true;
    }
    return IsDataFlash(Handle) ? (status & 0x80) == 0 : (status & 0x01) != 0;
}

KEP_STATUS _KepAquantiaAcquirePhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    const char *controlRead = "Can't read PHY NVR control register.\n";
    const char *globalWrite = "Can't write PHY global control 2 register.\n";
    const char *resetRead = "Can't read PHY NVR global reset control register.\n";
    const char *resetWrite = "Can't write PHY NVR global reset control register.\n";
    const char *standardWrite = "Can't write PHY NVR standard control register.\n";
    KEP_STATUS status = Check(Write(Handle, kProvisioning3, 3), kMaskFail, "Can't write PHY provisioning 3 register.\n");
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kNvrControl, 0, 0x2000, controlRead, "Can't write PHY NVR control register.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kGlobalControl2, 0, 0x0041, globalWrite, globalWrite);
    }
    uint16_t value = 0;
    if (status == KEP_SUCCESS) {
        status = Check(Read(Handle, kGlobalResetControl, &value), kMaskFail, resetRead);
    }
    if (status == KEP_SUCCESS && value == 0) {
        status = Check(Write(Handle, kGlobalResetControl, 0x4000), kMaskFail, resetWrite);
    }
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kStandardControl, 0, 0x8000, "Can't read PHY standard control register.\n",
                        standardWrite);
    }
    if (status == KEP_SUCCESS) {
        status = Check(Read(Handle, kStandardControl, &value), kMaskFail, "Can't read PHY NVR standard control register.\n");
    }
    if (status == KEP_SUCCESS && (value & 0x8000) != 0) {
        status = Check(Write(Handle, kStandardControl, static_cast<uint16_t>(value & 0x7FFF)), kMaskFail, standardWrite);
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(100);
        status = Check(Read(Handle, kGlobalResetControl, &value), kMaskFail, resetRead);
    }
    if (status == KEP_SUCCESS && (value & 0x4000) != 0) {
        status = Check(Write(Handle, kGlobalResetControl, static_cast<uint16_t>(value & ~0x4000)), kMaskFail, resetWrite);
    }
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kProvisioning2, 0x1FF), kMaskFail, "Can't write PHY NVR provisioning 2 register.\n");
    }
    return status;
}

KEP_STATUS _KepAquantiaReleasePhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    const char *globalMessage = "Can't write PHY global control 2 register.\n";
    uint16_t global = 0;
    KEP_STATUS status = Check(Read(Handle, kGlobalControl2, &global), kMaskFail, globalMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    global = static_cast<uint16_t>((global & 0x7FFF) | 0x0041);
    status = Check(Write(Handle, kGlobalControl2, global), kMaskFail, globalMessage);
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kGlobalControl2, static_cast<uint16_t>(global | 0x8000)), kMaskFail, globalMessage);
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(250);
        global = static_cast<uint16_t>(global & ~0x8001);
        status = Check(Write(Handle, kGlobalControl2, global), kMaskFail, globalMessage);
    }
    uint16_t control = 0;
    if (status == KEP_SUCCESS) {
        status = Check(Read(Handle, kNvrControl, &control), kMaskFail, "Can't read PHY NVR control register.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kNvrControl, control), kMaskFail, "Can't write PHY NVR control register.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kProvisioning3, 0), kMaskFail, "Can't write PHY NVR provisioning 3 register.\n");
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(200);
        status = Check(Write(Handle, kGlobalControl2, static_cast<uint16_t>(global & ~0x0040)), kMaskFail, globalMessage);
    }
    return status;
}

KEP_STATUS _KepAquantiaPreparePhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Check(_KepAquantiaWaitForNvr(Handle), kMaskFail, "Waiting for NVR interface timeout.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(_KepAquantiaAcquirePhyFlash(Handle), kMaskFail, "Can't acquire PHY flash.\n");
    if (status != KEP_SUCCESS || !IsDataFlash(Handle)) {
        return status;
    }
    uint16_t flashStatus = 0;
    status = _KepAquantiaGetPhyFlashControl(Handle, &flashStatus);
    if (status != KEP_SUCCESS || (flashStatus & 0x01) != 0) {
        return status;
    }
    KepDebugPrint(kMaskFail, "PHY flash page size is not supported.\n");
    // The page-size sequence logs its own failing step; either way the
    // prepare fails, since the PHY needs a power-on reset before its flash
    // can be written.
    (void)_KepAquantiaSetPhyFlashPageSize(Handle);
    KepDebugPrint(kMaskFail, "PHY flash page size is changed.\n");
    KepDebugPrint(kMaskFail, "PowerOn reset is required.\n");
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepAquantiaEnablePhyFlashWrite(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Configure(Handle, 0, 0, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kNvrControl, Enable ? 0xC006 : 0xC004), kMaskFail, "Can't write command.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t flashStatus = 0;
    status = Check(_KepAquantiaGetPhyFlashControl(Handle, &flashStatus), kMaskFail, "Can't read PHY flash control word.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (((flashStatus & 0x02) != 0) != Enable) {
        KepDebugPrint(kMaskFail, "Can't change flash write state.\n");
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepAquantiaSetPhyFlashPageSize(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Configure(Handle, 3, 0, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kDataLow, 0x802A), kMaskFail, "Can't write data low word.\n");
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kDataHigh, 0x00A6), kMaskFail, "Can't write data low word.\n");
    }
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kNvrControl, 0xC03D), kMaskFail, "Can't write command.\n");
    }
    return status;
}

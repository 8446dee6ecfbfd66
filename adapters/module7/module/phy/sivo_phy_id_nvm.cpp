// The PHY ID NVM of the 100-gigabit module: the ID EEPROM of an external
// PHY's board, reached one byte at a time over I2C at the ID EEPROM's
// topology handle, with its write-protect GPIO pin lifted for a write and
// restored afterwards.
#include "kepadminq.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_topology.h"
#include "sivo_type.h"

namespace {

constexpr uint8_t kImageContext = 0x47;
constexpr uint8_t kImageAltContext = 0x48;
constexpr uint8_t kByteContext = 7;
constexpr uint8_t kByteAltContext = 8;
// One byte per command (the shared-code I2C wrapper takes the length only,
// so the 16-bit-offset bit of the parameter byte 0x11 is not sent).
constexpr uint8_t kI2cOneByteWideOffset = 1;
constexpr uint32_t kByteWaitMs = 5;
constexpr uint8_t kWriteProtectFunction = 11;
constexpr uint32_t kProgressEveryByteBelow = 20;
constexpr uint32_t kIdEepromSize = 4096;

// Runs Work under the tools queue and the PHY interface.
template <typename Step>
KEP_STATUS UnderPhyIdAccess(KEP_ADAPTER_HANDLE Handle, Step Work)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (_KepSivoAcquireToolsAq(adapter) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error during acquiring Tools Q.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire PHY NVM ownership\n");
        (void)_KepSivoReleaseToolsAq(adapter);
        return status;
    }
    status = Work();
    (void)KepReleasePhyInterface(Handle);
    (void)_KepSivoReleaseToolsAq(adapter);
    return status;
}

sivo_aqc_link_topo_addr IdAddress(const sivo_hw *Hw, bool Image)
{
    const bool alt = Hw->phy_id_alt_context != 0;
    const uint8_t context = Image ? (alt ? kImageAltContext : kImageContext) : (alt ? kByteAltContext : kByteContext);
    return {Hw->port_info != nullptr ? Hw->port_info->lport : static_cast<uint8_t>(0), 1, context, 0,
            Hw->phy_id_handle};
}

bool ReadByte(sivo_hw *Hw, bool Image, uint32_t Offset, uint8_t *Value)
{
    const sivo_status status = sivo_aq_read_i2c(Hw, IdAddress(Hw, Image), 0, static_cast<uint16_t>(Offset),
                                                kI2cOneByteWideOffset, Value, nullptr);
    KepDelayMilliseconds(kByteWaitMs);
    return status == SIVO_SUCCESS;
}

bool WriteByte(sivo_hw *Hw, bool Image, uint32_t Offset, uint8_t Value)
{
    const sivo_status status = sivo_aq_write_i2c(Hw, IdAddress(Hw, Image), 0, static_cast<uint16_t>(Offset),
                                                 kI2cOneByteWideOffset, &Value, nullptr);
    KepDelayMilliseconds(kByteWaitMs);
    return status == SIVO_SUCCESS;
}

void ReportProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Done, uint32_t Count)
{
    if (Progress == nullptr) {
        return;
    }
    const uint32_t step = Count < kProgressEveryByteBelow ? 1 : Count / 10;
    if (Done % step == 0 || Done == Count) {
        Progress(Done * 100 / Count);
    }
}

// Validates the handle, adapter and hardware record of the image operations.
KEP_STATUS CheckImageArguments(KEP_ADAPTER_HANDLE Handle, const void *Data, uint32_t Count, const char *Empty,
                               sivo_hw **Hw)
{
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter structure\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Hw = _KepSivoGetHw(Handle);
    if (*Hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: HW pointer is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Data == nullptr || Count == 0) {
        KepDebugPrint(kSivoModuleLog, "%s", Empty);
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

bool HasIdHandle(const sivo_hw *Hw)
{
    if (Hw->phy_id_found == 0) {
        KepDebugPrint(kSivoModuleLog, "There is no PHY reference handle available.\n");
        return false;
    }
    return true;
}

} // namespace

KEP_STATUS _KepSivoReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Count,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckImageArguments(Handle, Buffer, Count, "ERROR: Data to read is null or empty\n", &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return UnderPhyIdAccess(Handle, [&] {
        if (!HasIdHandle(hw)) {
            return KEP_INVALID_PARAMETER;
        }
        uint8_t *bytes = static_cast<uint8_t *>(Buffer);
        for (uint32_t i = 0; i < Count; i++) {
            if (!ReadByte(hw, true, i, &bytes[i])) {
                KepDebugPrint(kSivoModuleLog, "ERROR: i2c aq reading failed.\n");
                return KEP_STATUS_MPHY_READ_FAILED;
            }
            ReportProgress(Progress, i + 1, Count);
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Count,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", __func__);
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckImageArguments(Handle, Data, Count, "ERROR: Image to write is null or empty\n", &hw);
    if (status == KEP_SUCCESS && Count > hw->phy_id_size) {
        KepDebugPrint(kSivoModuleLog, "EEPROM ID image is too big.\n");
        status = KEP_INVALID_PARAMETER;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Exiting %s with status 0x%X.\n", __func__, status);
        return status;
    }
    uint16_t controller = 0;
    uint8_t pin = 0;
    bool cleared = false;
    if (hw->phy_id_alt_context != 0) {
        status = KepGetGpioNode(Handle, hw->phy_id_handle, kImageAltContext, kWriteProtectFunction, &controller, &pin);
        if (status == KEP_STATUS_GPIO_NOT_FOUND) {
            KepDebugPrint(kSivoModuleLog, "EEPROM Write Prtoection pin not found, the tool will write PHY ID.\n");
            status = KEP_SUCCESS;
        } else if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get GPIO node for EEPROM Write Protection pin\n");
        } else {
            bool value = false;
            status = KepGetGpioPinValue(Handle, controller, pin, &value);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get EEPROM Write Protection pin value.\n");
            } else if (value) {
                status = KepSetGpioPinValue(Handle, controller, pin, 0);
                if (status != KEP_SUCCESS) {
                    KepDebugPrint(kSivoModuleLog, "ERROR: Failed to set EEPROM Write Protection pin value.\n");
                } else {
                    KepDebugPrint(kSivoModuleLog, "EEPROM Write Protection cleared.\n");
                    cleared = true;
                }
            }
        }
    }
    if (status == KEP_SUCCESS) {
        status = UnderPhyIdAccess(Handle, [&] {
            if (!HasIdHandle(hw)) {
                return KEP_INVALID_PARAMETER;
            }
            const uint8_t *bytes = static_cast<const uint8_t *>(Data);
            for (uint32_t i = 0; i < Count; i++) {
                if (!WriteByte(hw, true, i, bytes[i])) {
                    KepDebugPrint(kSivoModuleLog, "ERROR: i2c aq writing failed.\n");
                    return KEP_STATUS_MPHY_WRITE_FAILED;
                }
                ReportProgress(Progress, i + 1, Count);
            }
            return KEP_SUCCESS;
        });
    }
    if (cleared) {
        const KEP_STATUS restore = KepSetGpioPinValue(Handle, controller, pin, 1);
        KepDebugPrint(kSivoModuleLog, restore == KEP_SUCCESS
                                          ? "EEPROM Write Protection restored.\n"
                                          : "ERROR: Failed to restore EEPROM Write Protection pin value.\n");
        if (status == KEP_SUCCESS) {
            status = restore;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Exiting %s with status 0x%X.\n", __func__, status);
    return status;
}

KEP_STATUS _KepSivoReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return UnderPhyIdAccess(Handle, [&] {
        if (!HasIdHandle(hw)) {
            return KEP_INVALID_PARAMETER;
        }
        if (!ReadByte(hw, false, Offset, Value)) {
            KepDebugPrint(kSivoModuleLog, "ERROR: i2c aq reading failed.\n");
            return KEP_STATUS_MPHY_READ_FAILED;
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return UnderPhyIdAccess(Handle, [&] {
        if (!HasIdHandle(hw)) {
            return KEP_INVALID_PARAMETER;
        }
        if (!WriteByte(hw, false, Offset, Value)) {
            KepDebugPrint(kSivoModuleLog, "ERROR: i2c AQ writing failed.\n");
            return KEP_STATUS_MPHY_READ_FAILED;
        }
        return KEP_SUCCESS;
    });
}

bool _KepSivoIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", __func__);
    KepDebugPrint(kSivoModuleLog,
                  "The next part of adapter initialization is dedicated to CEI configuration\nTool will try to "
                  "recognize support for ID EEPROM\nIf not applicable for your setup, please ignore errors\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle\n");
        return false;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter structure\n");
        return false;
    }
    (void)UnderPhyIdAccess(Handle, [&] {
        if (hw->phy_id_found != 0) {
            KepDebugPrint(kSivoModuleLog, "Phy Id handle already found.\n");
            return KEP_SUCCESS;
        }
        KEP_STATUS status = _KepSivoDiscoverPhyHandle(adapter, kSivoPartIdEeprom, kSivoNodeTypeIdEeprom, true);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "PHY Id is programmed!\n");
            hw->phy_id_supported = 1;
            hw->phy_id_alt_context = 1;
        } else if (status == KEP_STATUS_LINK_TOPOLOGY_UNKNOWN) {
            KepDebugPrint(kSivoModuleLog, "Could not discover PHY handle.\nProbably PHY ID is not present.\n");
            hw->phy_id_alt_context = 0;
            status = _KepSivoDiscoverPhyHandle(adapter, kSivoPartIdEepromAlt, kSivoNodeTypeGpioController, true);
            if (status == KEP_SUCCESS) {
                hw->phy_id_supported = 1;
            } else {
                KepDebugPrint(kSivoModuleLog,
                              "Could not discover PHY handle 2nd time with %X.\nProbably NETLIST in board NVM is "
                              "improper.\n",
                              status);
                hw->phy_id_supported = 0;
            }
        } else {
            KepDebugPrint(kSivoModuleLog, "Discovering PHY handle failed.\n");
            hw->phy_id_alt_context = 0;
        }
        if (hw->phy_id_supported != 0) {
            hw->phy_id_size = kIdEepromSize;
            hw->phy_id_found = 1;
        }
        return KEP_SUCCESS;
    });
    const bool supported = hw->phy_id_supported != 0;
    KepDebugPrint(kSivoModuleLog, "Exiting %s with value of %s\n", __func__,
                  supported ? "PhyID NVM supported" : "No PhyID NVM support");
    return supported;
}

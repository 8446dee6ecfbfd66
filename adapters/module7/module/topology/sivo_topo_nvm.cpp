// The NVM of the external PHY that is the adapter's topology device: the
// firmware programs it from the external topology device image it carries
// and the module checks the PHY afterwards; reads of that NVM, and the
// PHY firmware versions (running, and of the image entries in the NVM bank).
#include <cstring>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "sivo_caps.h"
#include "sivo_i.h"
#include "sivo_link.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_topology.h"
#include "sivo_type.h"

namespace {

constexpr uint32_t kReadBlock = 8;
// A read of size 0 covers 8191 blocks and 7 bytes (65,535 bytes).
constexpr uint32_t kWholeReadBlocks = 8191;
constexpr uint32_t kWholeReadRest = 7;
constexpr uint32_t kReadDataWaitMs = 5;
constexpr uint32_t kBlockWaitMs = 60000;
constexpr uint32_t kProbeAttempts = 6;
constexpr uint32_t kProbeWaitMs = 30000;
constexpr uint8_t kPhyControlReset = 1;
constexpr uint32_t kResetWaitMs = 500;
constexpr uint32_t kPhyKindTamsker = 2;
constexpr uint32_t kPhyFwVersionOffset = 26;
constexpr uint8_t kSelectionProgram = 1;
constexpr uint8_t kSelectionLoad = 0;

// The node context of the recorded PHY node: {port, valid, 0x20, index}.
void PhyNodeContext(const sivo_hw *Hw, uint8_t Context[4])
{
    Context[0] = Hw->phy_node_port;
    Context[1] = 1;
    Context[2] = kSivoNodePortPhy;
    Context[3] = Hw->phy_node_index;
}

uint8_t PartOrRecorded(const sivo_hw *Hw, uint8_t PartNumber)
{
    return PartNumber != 0 ? PartNumber : Hw->phy_node_part_number;
}

// Probes the PHY after programming: one byte at address 0, six attempts
// 30 s apart.
KEP_STATUS ProbeAccess(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 1; attempt <= kProbeAttempts; attempt++) {
        uint8_t byte = 0;
        status = _KepSivoReadDataFromTopologyDevice(Handle, &byte, 1, 0);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Access to PHY available after programming");
            return KEP_SUCCESS;
        }
        if (attempt < kProbeAttempts) {
            KepDelayMilliseconds(kProbeWaitMs);
        }
    }
    KepDebugPrint(kSivoModuleLog, "No access to PHY after programming");
    return status;
}

KEP_STATUS VerifyPhyFirmware(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepSivoGetPhyType(Handle) == kPhyKindTamsker) {
        KepDebugPrint(kSivoModuleLog, "PHY FW version won't be verified in case of TMSK");
        return KEP_SUCCESS;
    }
    uint8_t version[kSivoPhyFwVersionSize] = {};
    const KEP_STATUS status = _KepSivoGetPhyFwVersion(Handle, version, kSivoPhyFwVersionSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error in reading external PHY FW version");
        return status;
    }
    for (uint8_t byte : version) {
        if (byte != 0) {
            KepDebugPrint(kSivoModuleLog, "PHY FW version verification succeed");
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(kSivoModuleLog, "PHY FW version verification failed");
    return KEP_STATUS_CONFIGURATION_FAILED;
}

} // namespace

KEP_STATUS _KepSivoProgramTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        if (!_KepSivoCanUpdatePhyFirmware(Handle)) {
            KepDebugPrint(kSivoModuleLog, "Interrupting FW PHY update as PHY cannot be programmed");
            return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
        }
        uint8_t context[4];
        PhyNodeContext(hw, context);
        if (sivo_aq_program_topology_device_nvm(hw, context, nullptr) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error in programming topology device.");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KEP_STATUS status = KEP_SUCCESS;
        if (!_KepSivoIsToolsQInCsrs(adapter)) {
            status = _KepSivoWaitForEventCompletion(Handle, SIVO_AQC_OPC_PROG_TOPO_DEV_NVM);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: %s %x", __func__, status);
                return status;
            }
        }
        status = ProbeAccess(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint8_t port = hw->port_info != nullptr ? hw->port_info->lport : static_cast<uint8_t>(0);
        if (sivo_aq_set_phy_control(hw, port, kPhyControlReset, hw->phy_node_index) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Cannot reset external PHY");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDelayMilliseconds(kResetWaitMs);
        return VerifyPhyFirmware(Handle);
    });
}

KEP_STATUS _KepSivoReadDataFromTopologyDevice(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                              uint32_t StartAddress)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Size == 0 || Size > kReadBlock) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Data is NULL or DataSize value is improper");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint8_t context[4];
    PhyNodeContext(hw, context);
    KEP_STATUS status = KEP_SUCCESS;
    if (sivo_aq_read_topology_device_nvm(hw, context, StartAddress, static_cast<uint8_t *>(Buffer), Size, nullptr) !=
        SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cannot read PHY FW.");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        KepDelayMilliseconds(kReadDataWaitMs);
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoReadTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size, void *)
{
    if (Buffer == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Data is NULL or DataSize is to small");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t blocks = Size == 0 ? kWholeReadBlocks : Size / kReadBlock;
    const uint32_t rest = Size == 0 ? kWholeReadRest : Size % kReadBlock;
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t block = 0; block < blocks; block++) {
        const KEP_STATUS status =
            _KepSivoReadDataFromTopologyDevice(Handle, bytes + block * kReadBlock, kReadBlock, block * kReadBlock);
        if (status != KEP_SUCCESS) {
            return status;
        }
        KepDelayMilliseconds(kBlockWaitMs);
    }
    if (rest != 0) {
        return _KepSivoReadDataFromTopologyDevice(Handle, bytes + blocks * kReadBlock, rest, blocks * kReadBlock);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint8_t Size)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Size != kSivoPhyFwVersionSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: data is NULL or the data size is to small");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        auto *caps = static_cast<uint8_t *>(KEP_ALLOCATE(SIVO_AQC_GET_PHY_CAPS_BUF_SIZE));
        if (caps == nullptr) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Could not allocate memory");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        KEP_STATUS status = KEP_SUCCESS;
        if (sivo_aq_get_phy_caps(hw->port_info, false, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, caps, nullptr) !=
            SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Cannot get PHY capabilities");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            std::memcpy(Buffer, caps + kPhyFwVersionOffset, kSivoPhyFwVersionSize);
        }
        KEP_FREE(caps);
        return status;
    });
}

KEP_STATUS _KepSivoGetPhyFwVersionFromNvmBank(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint8_t Size,
                                              uint8_t PartNumber, uint32_t Selection)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Size != kSivoPhyFwVersionSize) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        if (sivo_get_caps(hw) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Can't get device capabilities");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        const uint8_t part = PartOrRecorded(hw, PartNumber);
        for (const sivo_ext_topo_dev_img &image : hw->dev_caps.common_cap.ext_topo_dev_img) {
            if (image.part_num != part) {
                continue;
            }
            if (Selection == kSelectionProgram && image.prog_en != 0) {
                KepDebugPrint(kSivoModuleLog,
                              "Topology Device Image Version has been found for programming external PHY FW");
                uint8_t *out = static_cast<uint8_t *>(Buffer);
                for (uint32_t i = 0; i < 4; i++) {
                    out[i] = static_cast<uint8_t>(image.ver_high >> (8 * i));
                    out[4 + i] = static_cast<uint8_t>(image.ver_low >> (8 * i));
                }
                return KEP_SUCCESS;
            }
            if (Selection == kSelectionLoad && image.load_en != 0) {
                KepDebugPrint(kSivoModuleLog,
                              "Topology Device Image Version has been found for loading external PHY FW");
                break;
            }
        }
        KepDebugPrint(kSivoModuleLog, "Error: Mismatch in Node Part Number");
        return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
    });
}

KEP_STATUS _KepSivoGetPhyFwVersioning(KEP_ADAPTER_HANDLE Handle, uint8_t PartNumber, void *Out)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        if (sivo_get_caps(hw) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Can't get device capabilities");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        const uint8_t part = PartOrRecorded(hw, PartNumber);
        uint8_t versioning = kSivoPhyVersioningNoEntry;
        for (const sivo_ext_topo_dev_img &image : hw->dev_caps.common_cap.ext_topo_dev_img) {
            if (image.part_num == part) {
                versioning = image.ver_schema != 0 ? 1 : 0;
                break;
            }
        }
        *static_cast<uint8_t *>(Out) = versioning;
        return KEP_SUCCESS;
    });
}

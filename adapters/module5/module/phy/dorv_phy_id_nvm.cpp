// The PHY ID NVM of OCP boards of the second MAC generation: a 256-byte I2C
// EEPROM (device 0xA8) behind the I2C command register of port 1 or 3,
// found by reading its first byte; its bytes and its image read and written
// word by word.
#include "dorv_phy_id_nvm.h"

#include "dorv_i.h"
#include "dorv_i_i2c.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"

namespace {
constexpr uint8_t kDeviceAddress = 0xA8;
constexpr uint8_t kFirstPort = 1;
constexpr uint8_t kSecondPort = 3;
constexpr uint16_t kSize = 256;
constexpr uint32_t kBitBangEnable = 1u << 8;
constexpr uint32_t kWordWaitMs = 10;
constexpr uint32_t kProgressParts = 10;
constexpr uint32_t kSmallImage = 20;

KEP_PHY_ID_NVM_CONFIG &Config(KEP_ADAPTER_HANDLE Handle) { return _KepDorvAdapter(Handle)->ApiState.PhyIdNvm; }

uint32_t ParameterRegister(uint32_t Port) { return 0x881ACu + 4u * Port; }

// An image fits when it is whole words within the NVM.
bool Fits(const void *Data, uint32_t Length)
{
    return Data != nullptr && Length % 2 == 0 && Length <= kSize;
}

// The frame both image routines share: the PHY flash ownership around word
// accesses at 0, 2, 4, ... with progress every Length / 10 bytes (every
// word below 20 bytes).
template <typename Word>
KEP_STATUS ImageFrame(KEP_ADAPTER_HANDLE Handle, uint32_t Length, KEP_PROGRESS_CALLBACK Progress, Word Access)
{
    KEP_STATUS status = KepAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire PHY NVM ownership\n");
        return status;
    }
    uint32_t parameter = 0;
    uint32_t port = Config(Handle).Port;
    if (KepReadMacRegister32(Handle, ParameterRegister(port), &parameter) == KEP_SUCCESS) {
        (void)KepWriteMacRegister32(Handle, ParameterRegister(port), parameter & ~kBitBangEnable);
    }
    uint32_t step = Length >= kSmallImage ? Length / kProgressParts : 1;
    for (uint32_t i = 0; i < Length && status == KEP_SUCCESS; i += 2) {
        status = Access(static_cast<uint8_t>(i));
        if (status == KEP_SUCCESS && Progress != nullptr && i % step == 0) {
            Progress(i * 100 / Length);
        }
    }
    (void)KepReleasePhyFlashOwnership(Handle);
    return status;
}
} // namespace

KEP_STATUS _KepDorvGetPhyIdNvmConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_PHY_ID_NVM_CONFIG &config = Config(Handle);
    config.Supported = 0;
    if (_KepDorvAdapter(Handle)->MacType != KEP_MAC_TYPE_40G_GENERATION_2) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "INFO: Skip getting PHY ID NVMR configuration for this device.\n");
        return KEP_INVALID_PARAMETER;
    }
    config.DeviceAddress = kDeviceAddress;
    config.Port = kFirstPort;
    config.SizeInBytes = kSize;
    config.Supported = 1;
    uint8_t first = 0;
    if (_KepDorvReadPhyIdNvm8(Handle, 0, &first) == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "INFO: PHY ID NVM detected on port 1.\n");
        return KEP_SUCCESS;
    }
    config.Port = kSecondPort;
    if (_KepDorvReadPhyIdNvm8(Handle, 0, &first) == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "INFO: PHY ID NVM detected on port 3.\n");
        return KEP_SUCCESS;
    }
    config.Supported = 0;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "INFO: PHY ID NVM not detected.\n");
    return KEP_SUCCESS;
}

bool _KepDorvIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvGetPhyIdNvmConfiguration(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Unable to get OCP Phy Id Configuration\n");
    }
    return Config(Handle).Supported != 0;
}

KEP_STATUS _KepDorvReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    const KEP_PHY_ID_NVM_CONFIG &config = Config(Handle);
    if (Value == nullptr || Offset >= kSize) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status =
        _KepDorvReadI2CByteByMdioPort(Handle, static_cast<uint8_t>(Offset), config.DeviceAddress, config.Port, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Phy Id NVM byte read failed.\n");
    }
    return status;
}

KEP_STATUS _KepDorvWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    const KEP_PHY_ID_NVM_CONFIG &config = Config(Handle);
    if (Offset >= kSize) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status =
        _KepDorvWriteI2CByteByMdioPort(Handle, static_cast<uint8_t>(Offset), config.DeviceAddress, config.Port, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Phy Id NVM byte write failed.\n");
    }
    return status;
}

KEP_STATUS _KepDorvWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    if (!Fits(Image, Length)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    const KEP_PHY_ID_NVM_CONFIG &config = Config(Handle);
    return ImageFrame(Handle, Length, Progress, [&](uint8_t i) {
        uint16_t word = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
        KEP_STATUS status = _KepDorvWriteI2CWordByMdioPort(Handle, i, config.DeviceAddress, config.Port, word);
        KepDelayMilliseconds(kWordWaitMs);
        return status;
    });
}

KEP_STATUS _KepDorvReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    if (!Fits(Buffer, Length)) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    const KEP_PHY_ID_NVM_CONFIG &config = Config(Handle);
    return ImageFrame(Handle, Length, Progress, [&](uint8_t i) {
        uint16_t word = 0;
        KEP_STATUS status = _KepDorvReadI2CWordByMdioPort(Handle, i, config.DeviceAddress, config.Port, &word);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Phy Id NVM byte read failed.\n");
            return status;
        }
        bytes[i] = static_cast<uint8_t>(word);
        bytes[i + 1] = static_cast<uint8_t>(word >> 8);
        return status;
    });
}

// The chipset flash configuration of the LAN-on-motherboard parts: the
// chipset's SPI register block, found through its LPC bridge, holds the
// vendor-specific component capabilities (VSCC) the BIOS programs for the
// flash part; the flash's status register and erase opcodes must agree
// with them.
#include <vector>

#include "device_i.h"
#include "fumo_hw.h"
#include "fumo_osdep.h"
#include "kepflash.h"
#include "kepflashinfo.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "kepvendorid.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_selftest.h"
#include "olvi_flash.h"
#include "olvi_i.h"
#include "pci_i.h"

namespace {

constexpr uint32_t kNoVscc = 0xFFFFFFFFu;
// The LPC bridges of the maker's chipsets: a few single device IDs and two
// ranges of a chipset generation each.
constexpr uint16_t kLpcBridges[] = {0x3A16, 0x3A18, 0x3A1A, 0x3B00, 0x3B02, 0x3B09};
struct IdRange {
    uint16_t First;
    uint16_t Last;
};
constexpr IdRange kLpcBridgeRanges[] = {{0x1C41, 0x1C5F}, {0x1E41, 0x1E5F}};
// Configuration dword 60 (offset 0xF0) holds the SPI block's address; bit 0 is not part of it.
constexpr uint32_t kSpiBarDword = 60;
constexpr uint32_t kSpiBarEnable = 0x1u;
constexpr uint32_t kSmallestSpiBar = 2;
constexpr uint32_t kSpiBlockBytes = 16 * 1024;
constexpr uint32_t kMapSettleMs = 1;
constexpr uint32_t kVscc = 0x30E0;
constexpr uint32_t kVsccShift = 8;
constexpr uint32_t kLowerVscc = 0x38C4;
constexpr uint32_t kUpperVscc = 0x38C8;
// VSCC: bit 3 write status required, bits 15-8 the erase opcode.
constexpr uint32_t kWriteStatusRequired = 0x8u;
constexpr uint32_t kEraseOpcodeShift = 8;
constexpr uint32_t kOpcodeMask = 0xFFu;
// The flash status register (offset 4 of the flash window): bit 14 valid.
constexpr uint32_t kFlashStatusOffset = 4;
constexpr uint16_t kFlashStatusValid = 0x4000;
constexpr uint32_t kMakerShift = 8;
constexpr uint16_t kSstMaker = 0xBF;
constexpr uint16_t kMacronixMaker = 0xC2;

bool IsLpcBridge(const KEP_DEVICE &Device)
{
    if (Device.VendorId != KEP_VENDOR_ID) {
        return false;
    }
    for (uint16_t id : kLpcBridges) {
        if (Device.DeviceId == id) {
            return true;
        }
    }
    for (const IdRange &range : kLpcBridgeRanges) {
        if (Device.DeviceId >= range.First && Device.DeviceId <= range.Last) {
            return true;
        }
    }
    return false;
}

// The VSCC of the mapped SPI block for the shared-code MAC type.
uint32_t ReadVsccOfBlock(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Block, uint32_t SharedMacType)
{
    if (SharedMacType == fumo_rux8lan) {
        const uint32_t vscc = KepReadRegister32Ex(Adapter, Block + kVscc);
        KepDebugPrint(OLVI_DEBUG_TEST, "\nRUX8 Raw VSCC Register Value: %8.8X\n", vscc);
        return vscc >> kVsccShift;
    }
    if (SharedMacType == fumo_rux9lan || SharedMacType == fumo_rux10lan) {
        const uint32_t lower = KepReadRegister32Ex(Adapter, Block + kLowerVscc);
        const uint32_t upper = KepReadRegister32Ex(Adapter, Block + kUpperVscc);
        KepDebugPrint(OLVI_DEBUG_TEST, "\nRUX9 Raw LVSCC Register Value: %8.8X\n", lower);
        KepDebugPrint(OLVI_DEBUG_TEST, "\nRUX9 Raw UVSCC Register Value: %8.8X\n", upper);
        return lower;
    }
    if (SharedMacType != fumo_voglan) {
        KepDebugPrint(OLVI_DEBUG_TEST, "\nInvalid MAC Device Id\n");
    }
    return kNoVscc;
}

KEP_STATUS ConfigurationError(const char *Message)
{
    KepDebugPrint(OLVI_DEBUG_FAILURE, "%s", Message);
    return BROX_STATUS_RUX_FLASH_CONFIGURATION_ERROR;
}

} // namespace

uint32_t _BroxOlviReadChipsetVscc(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Node->AdapterHandle);
    fumo_hw *hw = _BroxOlviHwOf(Node);
    if (adapter == nullptr || hw == nullptr) {
        return kNoVscc;
    }
    uint32_t count = KepGetDeviceCount();
    if (count == 0) {
        KepDebugPrint(OLVI_DEBUG_TEST, "No Supporting Adapter Found\n");
        return kNoVscc;
    }
    std::vector<KEP_DEVICE_LOCATION> locations(count);
    if (KepScanForDevices(locations.data(), &count) != KEP_SUCCESS) {
        return kNoVscc;
    }
    for (uint32_t i = 0; i < count && i < locations.size(); i++) {
        KEP_DEVICE device = {};
        if (KepGetDeviceInformation(locations[i], &device) != KEP_SUCCESS || !IsLpcBridge(device)) {
            continue;
        }
        uint32_t spiBar = 0;
        if (KepReadPciConfigDword(locations[i], kSpiBarDword, &spiBar) != KEP_SUCCESS || spiBar < kSmallestSpiBar) {
            KepDebugPrint(OLVI_DEBUG_TEST, "RUX8 SPIBAR not found - cannot read VSCC register\n");
            return kNoVscc;
        }
        KepDebugPrint(OLVI_DEBUG_TEST, "Found RUX8 - Mapping SPI BAR 0x%08X at DW offset 60 of Device 0x%04X: 0x%04X\n",
                      spiBar, device.VendorId, device.DeviceId);
        KepDelayMilliseconds(kMapSettleMs);
        const uint64_t physical = spiBar & ~kSpiBarEnable;
        void *block = nullptr;
        uint32_t length = kSpiBlockBytes;
        if (KepMmapAddress(&block, physical, &length) != KEP_SUCCESS || block == nullptr) {
            return kNoVscc;
        }
        const uint32_t vscc = ReadVsccOfBlock(adapter, static_cast<uint8_t *>(block), hw->mac.type);
        (void)KepUnmapAddress(block, physical, length);
        return vscc;
    }
    return kNoVscc;
}

KEP_STATUS _BroxOlviCheckChipsetFlashConfiguration(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Node->AdapterHandle);
    fumo_hw *hw = _BroxOlviHwOf(Node);
    if (adapter == nullptr || hw == nullptr) {
        return BROX_STATUS_RUX_FLASH_CONFIGURATION_ERROR;
    }
    const uint16_t flashStatus = fumo_read_flash_reg16(Node->AdapterHandle, hw->flash_address, kFlashStatusOffset);
    KepDebugPrint(OLVI_DEBUG_TEST, "Flash Status Register Value: %4.4X\n", flashStatus);
    const uint32_t vscc = _BroxOlviReadChipsetVscc(Node);
    if (vscc == kNoVscc) {
        KepDebugPrint(OLVI_DEBUG_TEST, "VSCC register could not be read. Not doing RUX VSCC validation.\n");
        return KEP_SUCCESS;
    }
    if (vscc == 0) {
        return ConfigurationError("VSCC register is 0 and not programmed - failing due to misconfigured BIOS.\n");
    }
    KEP_FLASH_INFO flash = {};
    (void)KepGetFlashInfo(Node->AdapterHandle, &flash);
    uint16_t flashId = 0;
    (void)_KepOlviReadSpiFlashId(adapter, &flashId);
    const char *name = "Flash Unknown";
    const bool named = KepGetFlashPartName(flashId, &name) == KEP_SUCCESS && name != nullptr;
    if (!named) {
        name = "Flash Unknown";
    }
    KepDebugPrint(OLVI_DEBUG_TEST, "Flash Id: %4.4X - %s\n", flashId, name);
    KepDebugPrint(OLVI_DEBUG_TEST, "Small Erase Opcode: %2.2X\n", flash.SmallSectorEraseOpcode);
    KepDebugPrint(OLVI_DEBUG_TEST, "Large Erase Opcode: %2.2X\n", flash.LargeSectorEraseOpcode);
    const uint16_t maker = flashId >> kMakerShift;
    const bool statusValid = (flashStatus & kFlashStatusValid) != 0;
    if ((maker == kSstMaker || maker == kMacronixMaker) && (vscc & kWriteStatusRequired) == 0 && statusValid) {
        return ConfigurationError("SST Valid write status bit is not set.\n");
    }
    if (!statusValid) {
        return ConfigurationError("RUX Flash status register error.\n");
    }
    if (!named) {
        KepDebugPrint(OLVI_DEBUG_TEST,
                      "Flash ID is unrecognized. Actual Flash Id = 0x%04x. SDK FlashInfo.FlashId = 0x%04x.\n", flashId,
                      flash.FlashId);
        KepDebugPrint(OLVI_DEBUG_TEST, "Unable to validate opcodes - returning success by default.\n");
        return KEP_SUCCESS;
    }
    const uint32_t opcode = (vscc >> kEraseOpcodeShift) & kOpcodeMask;
    if (opcode == flash.SmallSectorEraseOpcode || opcode == flash.LargeSectorEraseOpcode) {
        return KEP_SUCCESS;
    }
    return ConfigurationError("Flash ID is recognized but erase opcodes are not correct.\n");
}

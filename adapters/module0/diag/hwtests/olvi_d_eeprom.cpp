// The 1-gigabit EEPROM test: the checksum, the size word, the signature
// bits of the configuration word the MAC id keeps them in, the hardware's
// view of the EEPROM (EEC bit 8), the flash-based EEPROM's configuration on
// the parts that boot from it, and on the LAN-on-motherboard parts a write
// of one word that is put back afterwards.
#include "broxdiag_selftest.h"
#include "fumo_api.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_selftest.h"

namespace {

// The configuration words and their two-bit signatures in bits 15-14.
constexpr uint32_t kWord0A = 0x0A;
constexpr uint32_t kWord11 = 0x11;
constexpr uint32_t kWord12 = 0x12;
constexpr uint32_t kWord13 = 0x13;
constexpr uint16_t kSignatureMask = 0xC000;
constexpr uint16_t kSignature01 = 0x4000;
constexpr uint16_t kSignature10 = 0x8000;
// Word 0x12 of a flash-based EEPROM: bits 14-9 all set, bit 7 loads from
// the NVM, bits 3-2 the sector size (00 256 bytes, 01 4 KB).
constexpr uint16_t kFlashSignatureBits = 0x7E00;
constexpr uint16_t kLoadFromNvm = 0x0080;
constexpr uint16_t kSectorSizeMask = 0x000C;
constexpr uint16_t kSmallSectors = 0x0000;
constexpr uint16_t kLargeSectors = 0x0004;
constexpr uint32_t kSmallSectorBytes = 256;
constexpr uint32_t kLargeSectorBytes = 4096;
constexpr uint32_t kOpcodeShift = 8;
// EEC bit 8: the hardware found an EEPROM and took its contents.
constexpr uint32_t kEec = 0x10;
constexpr uint32_t kEepromPresent = 0x100;

uint16_t Word(BROX_ADAPTER_NODE *Node, uint32_t Offset)
{
    uint16_t value = 0;
    (void)KepReadEeprom16(Node->AdapterHandle, Offset, &value);
    return value;
}

bool Signed(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint16_t Signature)
{
    return (Word(Node, Offset) & kSignatureMask) == Signature;
}

bool InRange(uint64_t MacId, uint64_t First, uint64_t Last) { return MacId >= First && MacId <= Last; }

KEP_STATUS SignatureFailure(const char *Message)
{
    KepDebugPrint(OLVI_DEBUG_FAILURE, "%s", Message);
    return BROX_STATUS_EEPROM_UNCONFIGURED;
}

// Steps 1 to 5 of the test: 0 when the EEPROM is sound; Skipped is set for
// the MAC id whose configuration is not checked at all.
KEP_STATUS CheckEeprom(BROX_ADAPTER_NODE *Node, uint64_t MacId, bool *Skipped)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t words = 0;
    (void)KepGetEepromSize(handle, &words);
    fumo_hw *hw = _BroxOlviHwOf(Node);
    if (hw == nullptr || fumo_validate_nvm_checksum(hw) != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_FAILURE, "EEPROM Checksum check failed\n");
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    KepDebugPrint(OLVI_DEBUG_TEST, "EEPROM Checksum check passed\n");
    KepDebugPrint(OLVI_DEBUG_TEST, "Validating EEPROM size word and signature where applicable\n");
    const KEP_STATUS size = KepVerifyEepromSizeWord(handle);
    if (size != KEP_SUCCESS && size != KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(OLVI_DEBUG_FAILURE, "EEPROM configuration check failed (size word failed)\n");
        return BROX_STATUS_EEPROM_UNCONFIGURED;
    }
    if (MacId == KEP_MAC_TYPE_1G_1) {
        KepDebugPrint(OLVI_DEBUG_TEST, "EEPROM configuration check skipped on Q17 adapters\n");
        *Skipped = true;
        return KEP_SUCCESS;
    }
    if (MacId >= KEP_MAC_TYPE_1G_3 && MacId < KEP_MAC_TYPE_1G_20) {
        if (!Signed(Node, kWord0A, kSignature01)) {
            return SignatureFailure(
                "EEPROM configuration check failed (word 0x0A had invalid siguature bits 15:14)\n");
        }
    } else if (MacId == KEP_MAC_TYPE_1G_30 || MacId == KEP_MAC_TYPE_1G_31) {
        const KEP_STATUS flash = _BroxOlviCheckFlashEepromConfiguration(Node);
        if (flash != KEP_SUCCESS) {
            return flash;
        }
    } else if (InRange(MacId, KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_62)) {
        // The LAN-on-motherboard parts keep their signature in word 0x13
        // and have no EEC view of it.
        return Signed(Node, kWord13, kSignature10)
                   ? KEP_SUCCESS
                   : SignatureFailure(
                         "EEPROM configuration check failed (word 0x13 had invalid siguature bits 15:14)\n");
    } else if (!Signed(Node, kWord12, kSignature01)) {
        return SignatureFailure("EEPROM configuration check failed (word 0x12 had invalid siguature bits 15:14)\n");
    }
    if (MacId >= KEP_MAC_TYPE_1G_11) {
        uint32_t eec = 0;
        (void)KepReadMacRegister32(handle, kEec, &eec);
        if ((eec & kEepromPresent) == 0) {
            KepDebugPrint(OLVI_DEBUG_FAILURE,
                          "Hardware does not believe EEPROM is present/valid in EEC bit 8. Failing test\n");
            return BROX_STATUS_EEPROM_TEST_FAILED;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS FlashConfigurationFailure(const char *Message)
{
    KepDebugPrint(OLVI_DEBUG_FAILURE, "%s", Message);
    return BROX_STATUS_EEPROM_UNCONFIGURED;
}

} // namespace

KEP_STATUS _BroxOlviCheckFlashEepromConfiguration(BROX_ADAPTER_NODE *Node)
{
    const uint16_t word12 = Word(Node, kWord12);
    if ((word12 & kFlashSignatureBits) != kFlashSignatureBits) {
        return FlashConfigurationFailure(
            "EEPROM configuration check failed (word 0x12 had invalid siguature of 7E)\n");
    }
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Node->AdapterHandle);
    if (info == nullptr || info->Kind != KEP_EEPROM_KIND_SHADOW_RAM) {
        return KEP_SUCCESS;
    }
    if (KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_1G_31 && (word12 & kLoadFromNvm) == 0) {
        return FlashConfigurationFailure("EEPROM configuration check failed (word 0x12 must be set to load FLOP from "
                                         "NVM (bit 7) for flash based EEPROMs.)\n");
    }
    KEP_FLASH_INFO flash = {};
    (void)KepGetFlashInfo(Node->AdapterHandle, &flash);
    const uint32_t opcode = Word(Node, kWord11) >> kOpcodeShift;
    if (opcode != flash.SmallSectorEraseOpcode) {
        KepDebugPrint(OLVI_DEBUG_FAILURE,
                      "EEPROM configuration check failed (word 0x11 has incorrect sector erase opcode. Part requires "
                      "0x%02x, 11h has 0x%02x)\n",
                      flash.SmallSectorEraseOpcode, opcode);
        return BROX_STATUS_EEPROM_UNCONFIGURED;
    }
    uint16_t expected = 0;
    if (flash.SmallSectorSize == kSmallSectorBytes) {
        expected = kSmallSectors;
    } else if (flash.SmallSectorSize == kLargeSectorBytes) {
        expected = kLargeSectors;
    } else {
        return KEP_SUCCESS;
    }
    if ((word12 & kSectorSizeMask) != expected) {
        KepDebugPrint(OLVI_DEBUG_FAILURE,
                      "EEPROM configuration check failed (Sector size not match. Sector size: %d, word 12h: 0x%04x)\n",
                      flash.SmallSectorSize, word12);
        return BROX_STATUS_EEPROM_UNCONFIGURED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviTestEepromWrite(BROX_ADAPTER_NODE *Node)
{
    return _BroxTestEepromWordWrite(Node, "Entering _BroxOlviTestEepromWrite to test EEPROM writes for RUX\n",
                                    OLVI_DEBUG_FAILURE);
}

KEP_STATUS _BroxOlviTestEeprom(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    bool skipped = false;
    const KEP_STATUS status = CheckEeprom(Node, macId, &skipped);
    if (skipped || !InRange(macId, KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_58)) {
        return status;
    }
    // The LAN-on-motherboard parts always try a write; the chipset's flash
    // configuration explains a failed one in the log.
    const KEP_STATUS write = _BroxOlviTestEepromWrite(Node);
    if (write != KEP_SUCCESS) {
        (void)_BroxOlviCheckChipsetFlashConfiguration(Node);
    }
    return status != KEP_SUCCESS ? status : write;
}

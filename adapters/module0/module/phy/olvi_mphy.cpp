// The lane PHY (mPHY) of MAC id 69: its registers, the gigabit mode the
// NVM-stored script sets, and the KX and loopback modes.
#include "olvi_phy.h"

#include "fumo_api.h"
#include "fumo_phy.h"
#include "kepeeprom.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kScriptPointerWord = 0x27u;
constexpr uint16_t kNoScript = 0xFFFFu;
constexpr uint16_t kRecordAddress = 9u;          // an mPHY register address
constexpr uint16_t kRecordValue = 900u;          // the value for the address before
constexpr uint32_t kRecordWords = 3u;
constexpr uint32_t kFirstRecord = 2u;            // records start two words after the pointer
constexpr uint32_t kUnlockedAbove = 0xBFFFu;     // low halves above this are written without the lock
constexpr uint32_t kUnlockedAddressMask = ~0xC000u;
constexpr uint32_t kMacWriteAddress = 0x50000000u;  // a record that writes MAC register 0x24 instead
constexpr uint32_t kMacLaneRegister = 0x24u;

constexpr uint32_t kKxRegister1 = 0x40000015u;
constexpr uint32_t kKxValue1 = 0x13061A20u;
constexpr uint32_t kKxRegister2 = 0x40000024u;
constexpr uint32_t kKxValue2 = 0x1E00001Cu;
constexpr uint32_t kLoopbackRegister = 0x40000004u;
constexpr uint32_t kLoopbackValue = 0x600770u;

uint16_t Word(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint16_t value = 0;
    (void)KepReadEeprom16(Handle, Offset, &value);
    return value;
}

// One address/value pair of the script.
KEP_STATUS WritePair(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value)
{
    if (Address == kMacWriteAddress) {
        return KepWriteMacRegister32(Handle, kMacLaneRegister, kMacWriteAddress);
    }
    uint8_t unlocked = 0;
    if ((Address & 0xFFFFu) > kUnlockedAbove) {
        unlocked = 1;
        Address &= kUnlockedAddressMask;
    }
    return KepWriteMphyRegister(Handle, Address, Value, unlocked);
}

} // namespace

KEP_STATUS _KepOlviReadMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, void *Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (fumo_read_phy_reg_mphy(&interface->Hw, Address, static_cast<uint32_t *>(Value), false) != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_MPHY_READ, "Could not read mPHY data\n");
        return KEP_STATUS_MPHY_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value, uint8_t Unlocked)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (fumo_write_phy_reg_mphy(&interface->Hw, Address, Value, Unlocked != 0) != FUMO_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_MPHY_WRITE, "Could not write mPHY data\n");
        return KEP_STATUS_MPHY_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetMphyGbeMode(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepOlviValidInterface(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint16_t pointer = Word(Handle, kScriptPointerWord);
    if (pointer == 0 || pointer == kNoScript) {
        return KEP_SUCCESS;
    }
    const uint32_t end = pointer + Word(Handle, pointer) + kFirstRecord;
    bool haveAddress = false;
    uint32_t address = 0;
    for (uint32_t record = pointer + kFirstRecord; record < end; record += kRecordWords) {
        const uint16_t type = Word(Handle, record);
        const uint32_t value = Word(Handle, record + 1) | (static_cast<uint32_t>(Word(Handle, record + 2)) << 16);
        if (type == kRecordAddress) {
            address = value;
            haveAddress = true;
            continue;
        }
        if (type == kRecordValue && haveAddress) {
            KEP_STATUS status = WritePair(Handle, address, value);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        haveAddress = false;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetMphyKxMode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepWriteMphyRegister(Handle, kKxRegister1, kKxValue1, 0);
    if (status == KEP_SUCCESS) {
        status = KepWriteMphyRegister(Handle, kKxRegister2, kKxValue2, 0);
    }
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kMacLaneRegister, kMacWriteAddress);
    }
    return status;
}

KEP_STATUS _KepOlviSetMphyLoopbackMode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepSetLanePhyAltMode(Handle);
    if (status == KEP_SUCCESS) {
        status = KepWriteMphyRegister(Handle, kLoopbackRegister, kLoopbackValue, 0);
    }
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kMacLaneRegister, kMacWriteAddress);
    }
    return status;
}

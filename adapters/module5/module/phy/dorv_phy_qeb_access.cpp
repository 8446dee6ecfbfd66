// The QEB PHY's EEPROM taken from and given back to the adapter firmware,
// the PHY's resets (three parts through its reset register, or the whole
// PHY through its GPIO pin), the PHY's EEPROM transfer parameters and the
// slot forms of the access core's EEPROM image write and detection.
#include <cstring>

#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepqeb.h"
#include "kepregister.h"

namespace {
// Bit 0 of the EEPROM control register. It is set on top of the register's other bits, and the
// value from before is kept so that the release can write it back.
constexpr uint16_t kEepromOwned = 0x0001;
// The hold and run values differ only in bit 12. Bit 13 stays set in both, so it remains set for
// the whole EEPROM access until the release writes 0 to the reset register.
constexpr uint16_t kEepromResetHold = 0x3000;
constexpr uint16_t kEepromResetRun = 0x2000;
constexpr uint16_t kResetPart1 = 0x4000;
constexpr uint16_t kResetPart2 = 0x8000;
constexpr uint16_t kResetPart3 = 0x2000;
constexpr uint32_t kGpioControl = 0x88100;
constexpr uint32_t kGpioStatus = 0x8817C;
constexpr uint32_t kGpioSet = 0x88184;
// One bit per pin here: bit 16 for pin 16 and bit 17 for pin 17. The control registers at
// kGpioControl are instead one 32-bit register per pin, 4 bytes apart.
constexpr uint32_t kGpioPlainOutputMask = 0x390;
constexpr uint32_t kGpioPlainOutput = 0x10;
constexpr uint32_t kGpioDriveLow = 0x40;
constexpr uint32_t kGpioDriveHigh = 0x60;
constexpr uint32_t kPinLowPorts = 16;
constexpr uint32_t kPinHighPorts = 17;

// Hands Status back unchanged, so a return statement can log the exit and pass on its result in
// one expression.
KEP_STATUS Exiting(KEP_STATUS Status, const char *Name)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Exiting: %s\n", Name);
    return Status;
}

// Pulses the PHY's reset pin twice, 100 ms each.
KEP_STATUS HardwareReset(KEP_ADAPTER_HANDLE Handle)
{
    // The MDIO port number chooses the pin: 0 and 1 use pin 16, higher numbers use pin 17. Ports
    // that get the same pin are therefore reset together.
    uint32_t pin = _KepDorvHw(Handle)->func_caps.mdio_port_num < 2 ? kPinLowPorts : kPinHighPorts;
    uint32_t control = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, kGpioControl + 4 * pin, &control);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Bit 4 must be set and bits 7 to 9 clear before the pin is driven. With any other setup the
    // function fails here and leaves the pin as it is.
    if ((control & kGpioPlainOutputMask) != kGpioPlainOutput) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    for (int pulse = 0; pulse < 2; pulse++) {
        uint32_t level = 0;
        status = KepReadMacRegister32(Handle, kGpioStatus, &level);
        if (status != KEP_SUCCESS) {
            return status;
        }
        // The level is read anew in each pass and the opposite one is driven. A pin that follows
        // its output is thus toggled on the first pass and back at its starting level after the
        // second, whichever level it started from.
        bool high = (level >> pin & 1u) != 0;
        // The pin number and the drive command share one register value: for pin 16, low is 0x10 |
        // 0x40 = 0x50 and high is 0x10 | 0x60 = 0x70.
        status = KepWriteMacRegister32(Handle, kGpioSet, pin | (high ? kGpioDriveLow : kGpioDriveHigh));
        if (status != KEP_SUCCESS) {
            return status;
        }
        KepDelayMilliseconds(100);
    }
    return KEP_SUCCESS;
}
} // namespace

// Takes flash ownership first and the PHY interface second, since the PHY registers are touched
// only while both are held. Each failure gives back what was taken up to then, in reverse order. A
// successful call must be paired with _KepDorvQebReleaseEepromAccess.
KEP_STATUS _KepDorvQebPrepareEepromAccess(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get NVM ownership (to arbitrate PHY flash access).\n");
        return Exiting(status, __func__);
    }
    status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to turn off FW link management.\n");
        (void)KepReleaseFlashOwnership(Handle); // the NVM stays usable by the firmware
        return Exiting(status, __func__);
    }
    uint16_t control = 0;
    status = _KepDorvQebRead(Handle, DORV_QEB_EEPROM_CONTROL, &control);
    if (status == KEP_SUCCESS) {
        // Saved before the ownership bit is added, because the release writes this value back as
        // it stands.
        _KepDorvHw(Handle)->qeb_eeprom_control = control;
        status = _KepDorvQebWrite(Handle, DORV_QEB_EEPROM_CONTROL, static_cast<uint16_t>(control | kEepromOwned));
    }
    if (status == KEP_SUCCESS) {
        // The ownership change gets 200 ms before the reset is asserted, and the reset is then
        // held for 50 ms. The release waits the same 200 ms after restoring the control register.
        KepDelayMilliseconds(200);
        status = _KepDorvQebWrite(Handle, DORV_QEB_RESET_CONTROL, kEepromResetHold);
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(50);
        status = _KepDorvQebWrite(Handle, DORV_QEB_RESET_CONTROL, kEepromResetRun);
    }
    if (status != KEP_SUCCESS) {
        // Nothing is owned when the PHY could not be prepared.
        (void)KepReleasePhyInterface(Handle);
        (void)KepReleaseFlashOwnership(Handle);
        return Exiting(status, __func__);
    }
    // Set only after every step has succeeded. The release acts on this flag alone, so setting it
    // earlier would make it undo an access that was never completed.
    _KepDorvAdapter(Handle)->ApiState.PhyFlashOwned = 1;
    return Exiting(KEP_SUCCESS, __func__);
}

KEP_STATUS _KepDorvQebReleaseEepromAccess(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepDorvAdapter(Handle);
    // Without the flag no register is written and nothing is released. A release without a
    // matching prepare, or a second one in a row, only logs a warning and reports success.
    if (record->ApiState.PhyFlashOwned == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Warning. Resources for QEB EEPROM access are already released.\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepDorvQebWrite(Handle, DORV_QEB_EEPROM_CONTROL, _KepDorvHw(Handle)->qeb_eeprom_control);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(200);
    status = _KepDorvQebWrite(Handle, DORV_QEB_RESET_CONTROL, 0);
    if (status == KEP_SUCCESS) {
        // The public release, the counterpart of the acquire above: it also
        // clears the adapter's PHY-interface-held flag.
        status = KepReleasePhyInterface(Handle);
    }
    if (status == KEP_SUCCESS) {
        status = KepReleaseFlashOwnership(Handle);
    }
    // The flag is cleared only when all steps went through. After a failure it stays set, so the
    // next call runs the whole release again instead of taking the early exit.
    if (status == KEP_SUCCESS) {
        record->ApiState.PhyFlashOwned = 0;
    }
    return status;
}

// Part flags are combined into a single register write, so the chosen parts are reset together;
// all three give 0x4000 | 0x8000 | 0x2000 = 0xE000.
KEP_STATUS _KepDorvQebResetPhyEx(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    uint16_t value = 0;
    if ((Flags & DORV_QEB_RESET_PART1) != 0) {
        value = kResetPart1;
    }
    if ((Flags & DORV_QEB_RESET_PART2) != 0) {
        value |= kResetPart2;
    }
    if ((Flags & DORV_QEB_RESET_PART3) != 0) {
        value |= kResetPart3;
    }
    // Part flags take precedence: the GPIO pin is pulsed only when the hardware flag comes without
    // any of them. Flags with none of the four bits are an invalid parameter.
    if (value != 0) {
        return _KepDorvQebWrite(Handle, DORV_QEB_RESET_CONTROL, value);
    }
    return (Flags & DORV_QEB_RESET_HARDWARE) != 0 ? HardwareReset(Handle) : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepDorvQebResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvQebResetPhyEx(Handle, DORV_QEB_RESET_PART1 | DORV_QEB_RESET_PART2 | DORV_QEB_RESET_PART3 |
                                             DORV_QEB_RESET_HARDWARE);
}

// Splits the transfer's length, address and device over byte-wide registers. Only the low 16 bits
// of Length are used. Address 0x12345 becomes 1 in 0xF866, 0x23 in 0xF862 and 0x45 in 0xF863, so
// addresses up to 0x1FFFF can be expressed. The first failed write ends the sequence with the
// earlier registers already changed.
KEP_STATUS _KepDorvQebSetEepromAccessParameters(KEP_ADAPTER_HANDLE Handle, uint32_t Length, uint32_t Address,
                                                uint16_t Device)
{
    const struct {
        uint32_t Register;
        uint32_t Value;
    } writes[] = {
        {0xF860, Length >> 8 & 0xFF},  {0xF861, Length & 0xFF},
        {0xF866, Address > 0xFFFF ? 1u : 0u},
        {0xF862, Address >> 8 & 0xFF}, {0xF863, Address & 0xFF},
        {0xF864, Device >> 8 & 0xFFu}, {0xF865, Device & 0xFFu},
    };
    for (const auto &write : writes) {
        KEP_STATUS status = _KepDorvQebWrite(Handle, write.Register, static_cast<uint16_t>(write.Value));
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvQebWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t EraseFirst,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Length == 0 || Length > KEP_QEB_EEPROM_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    // A full-size image replaces the entire EEPROM, so erasing first is worthwhile only for a
    // shorter one, whose tail would otherwise keep old contents. The size checks come before this
    // because the erase cannot be undone.
    if (EraseFirst != 0 && Length < KEP_QEB_EEPROM_SIZE) {
        KEP_STATUS status = _KepQebErasePhyEeprom(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return _KepQebWritePhyEepromImage(Handle, Image, Length, Progress);
}

KEP_STATUS _KepQebGetPhyEepromInfo(KEP_ADAPTER_HANDLE Handle, void *Information)
{
    KEP_STATUS status = _KepQebDetectPhyEeprom(Handle);
    KEP_PHY_EEPROM_INFO *own = &_KepDorvAdapter(Handle)->ApiState.PhyEepromInfo;
    // A null Information just runs the detection. The adapter's own record may also be passed in,
    // and is then skipped because memcpy must not be given overlapping buffers. The copy is made
    // even when detection failed, so the returned status decides whether the contents count.
    if (Information != nullptr && Information != own) {
        std::memcpy(Information, own, sizeof(*own));
    }
    return status;
}

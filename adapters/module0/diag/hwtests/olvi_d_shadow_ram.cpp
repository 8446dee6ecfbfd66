// The Shadow RAM test of MAC ids 70 and 72: word 0's complement is written
// into the Shadow RAM and committed to the flash; the commit must finish,
// move the active flash sector, land in the flash at that sector, and a
// global reset must load the receive address from it. The word that was
// there is written back and committed again whatever the test found.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_selftest.h"

namespace {

constexpr uint32_t kFlashControl = 0x12010;
constexpr uint32_t kFlashDetected = 0x40u;       // bit 6
constexpr uint32_t kCommitBusy = 0x400000u;      // bit 22
constexpr uint32_t kActiveSectorShift = 25;      // bit 25
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kDeviceControl = 0x0000;
constexpr uint32_t kReload = 0x04000000u;        // CTRL bit 26
constexpr uint32_t kReceiveAddressLow0 = 0x5400;
constexpr uint32_t kFirstMacWord = 0;
constexpr uint32_t kPollMs = 500;
constexpr uint32_t kPolls = 500;
constexpr uint32_t kReloadMs = 500;

uint32_t ActiveSector(uint32_t Control) { return (Control >> kActiveSectorShift) & 1u; }

KEP_STATUS Fail(const char *Message)
{
    KepDebugPrint(OLVI_DEBUG_FAILURE, "%s", Message);
    return BROX_STATUS_SHADOW_RAM_TEST_FAILED;
}

// Sets CTRL bit 26, which makes the chip load its registers from the
// Shadow RAM, and gives it the time to.
void Reload(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, kDeviceControl, &control);
    (void)KepWriteMacRegister32(Handle, kDeviceControl, control | kReload);
    KepDelayMilliseconds(kReloadMs);
}

// Steps 2 to 5 once word 0 was read: write, read back, commit, wait for the
// commit, check the sector flip, the flash copy and the reloaded address.
KEP_STATUS WriteCommitAndCheck(KEP_ADAPTER_HANDLE Handle, uint16_t Complement, uint32_t SectorBefore)
{
    if (KepWriteEeprom16(Handle, kFirstMacWord, Complement) != KEP_SUCCESS) {
        return Fail("Shadow RAM can't be written\n");
    }
    uint16_t again = 0;
    if (KepReadEeprom16(Handle, kFirstMacWord, &again) != KEP_SUCCESS || again != Complement) {
        return Fail("Shadow RAM can't be read again\n");
    }
    if (KepUpdateEepromChecksum(Handle) != KEP_SUCCESS) {
        return Fail("Committing Shadow RAM to Flash failed\n");
    }
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, kFlashControl, &control);
    for (uint32_t poll = 0; (control & kCommitBusy) != 0; poll++) {
        if (poll == kPolls) {
            return Fail("Shadow RAM commit timeout\n");
        }
        KepDelayMilliseconds(kPollMs);
        (void)KepReadMacRegister32(Handle, kFlashControl, &control);
    }
    const uint32_t sector = ActiveSector(control);
    if (sector == SectorBefore) {
        KepDebugPrint(OLVI_DEBUG_FAILURE, "Active sector didn't change after Shadow RAM commit and is: %d\n",
                      static_cast<int>(sector));
        return BROX_STATUS_SHADOW_RAM_TEST_FAILED;
    }
    uint16_t flash = 0;
    if (KepReadFlash16(Handle, sector * kSectorBytes, &flash) != KEP_SUCCESS) {
        return Fail("Flash read failed\n");
    }
    if (flash != Complement) {
        KepDebugPrint(OLVI_DEBUG_FAILURE,
                      "Value written to Shadow RAM : %04X and the one read from FLASH: %04X doesn't match\n",
                      static_cast<unsigned>(Complement), static_cast<unsigned>(flash));
        return BROX_STATUS_SHADOW_RAM_TEST_FAILED;
    }
    Reload(Handle);
    uint32_t address = 0;
    (void)KepReadMacRegister32(Handle, kReceiveAddressLow0, &address);
    if ((address & 0xFFFFu) != Complement) {
        return Fail("RAL0 register content doesn't match value set in Shadow RAM\n");
    }
    return KEP_SUCCESS;
}

// Step 6: the saved word back into the Shadow RAM and the flash, and the
// registers loaded from it again. A failure here is the test's result
// only when the test itself passed.
KEP_STATUS Recover(KEP_ADAPTER_HANDLE Handle, uint16_t Saved)
{
    if (KepWriteEeprom16(Handle, kFirstMacWord, Saved) != KEP_SUCCESS) {
        return Fail("MAC address recovery failed on Shadow RAM write\n");
    }
    if (KepUpdateEepromChecksum(Handle) != KEP_SUCCESS) {
        return Fail("MAC address recovery failed on comitting Shadow RAM to Flash\n");
    }
    Reload(Handle);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxQ70TestShadowRam(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering _BroxQ70TestShadowRam to test Shadow RAM related operations\n");
    uint32_t control = 0;
    (void)KepReadMacRegister32(handle, kFlashControl, &control);
    if ((control & kFlashDetected) == 0) {
        return Fail("Shadow RAM can't be committed because FLASH device is not detected\n");
    }
    uint16_t saved = 0;
    if (KepReadEeprom16(handle, kFirstMacWord, &saved) != KEP_SUCCESS) {
        return Fail("Shadow RAM can't be read\n");
    }
    const KEP_STATUS status = WriteCommitAndCheck(handle, static_cast<uint16_t>(~saved), ActiveSector(control));
    const KEP_STATUS recovered = Recover(handle, saved);
    return status != KEP_SUCCESS ? status : recovered;
}

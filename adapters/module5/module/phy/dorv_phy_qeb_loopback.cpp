// The QEB PHY's PCS and PMA loopbacks for the diagnostics: the PHY
// prepared for them under the firmware's PHY debug mode, the loopback bit
// of every PCS block or PMA lane (the PMA loopback then waits for the MAC
// to see its own signal), and on the way back the link reset with
// autonegotiation.
#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "dorv_i_link.h"
#include "dorv_module_aq.h"
#include "dorv_services.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kDone = 1;
constexpr uint32_t kFailed = 0;
constexpr uint16_t kPcsLoopback = 0x4000;
constexpr uint16_t kPmaLoopback = 0x0001;
// The MAC link after the PMA loop closed: this many reads, this far apart.
constexpr uint32_t kMacLinkReads = 200;
constexpr uint32_t kMacLinkReadDelayMs = 200;
constexpr uint32_t kMacLoopbackRegister = 0x8C260;
constexpr uint32_t kMacLoopbackKeep = 0xFF48FFFCu;
constexpr uint32_t kMacLoopbackSet = 0xA0080002u;

struct Reg {
    uint32_t Device;
    uint32_t Register;
};

const Reg kPcsBlocks[] = {{3, 0x0000}, {3, 0x1000}, {3, 0x2000}, {3, 0x2200}, {3, 0x2400},
                          {3, 0x2600}, {3, 0x3000}, {3, 0x3200}, {3, 0x3400}, {3, 0x3600}};
const Reg kPmaLanes[] = {{1, 0x0000}, {1, 0x2000}, {1, 0x4000}, {1, 0x6000}};

struct Step {
    uint32_t Device;
    uint32_t Register;
    uint16_t Clear; // bits cleared (read-modify-write); 0: Value written as is
    uint16_t Value;
};

const Step kPrepare[] = {
    {4, 0xF085, 0x8000, 0},      {0x1F, 0xF003, 0x4040, 0},   {3, 0x2000, 0x0800, 0},
    {4, 0x2000, 0x0800, 0},      {4, 0x2200, 0x0800, 0},      {4, 0x2400, 0x0800, 0},
    {4, 0x2600, 0x0800, 0},      {7, 0x0000, 0, 0x0200},      {7, 0x1011, 0, 0x0100},
    {7, 0x0000, 0, 0x0000},      {3, 0xF000, 0, 0x8024},      {7, 0x1000, 0, 0x1200},
};

// Sets or clears Bit in each register of the list.
template <size_t N>
KEP_STATUS SetBits(KEP_ADAPTER_HANDLE Handle, const Reg (&Registers)[N], uint16_t Bit, bool Enable)
{
    for (const Reg &reg : Registers) {
        KEP_STATUS status =
            _KepDorvQebModify(Handle, reg.Device, reg.Register, Enable ? 0 : Bit, Enable ? Bit : 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Turns the loopback on: debug mode, the preparation, then the bits.
bool EnableLoopback(KEP_ADAPTER_HANDLE Handle, KEP_STATUS (*SetLoopbackBits)(KEP_ADAPTER_HANDLE, bool))
{
    if (_KepDorvSetPhyDebugMode(Handle, true, false) != KEP_SUCCESS ||
        _KepDorvQebPrepareLoopback(Handle) != KEP_SUCCESS) {
        return false;
    }
    return SetLoopbackBits(Handle, true) == KEP_SUCCESS;
}

// Turns the loopback off: the bits, debug mode off, and the link reset
// with autonegotiation and no loopback.
uint32_t DisableLoopback(KEP_ADAPTER_HANDLE Handle, KEP_STATUS (*SetLoopbackBits)(KEP_ADAPTER_HANDLE, bool))
{
    if (SetLoopbackBits(Handle, false) != KEP_SUCCESS || _KepDorvSetPhyDebugMode(Handle, false, false) != KEP_SUCCESS) {
        return kFailed;
    }
    KEP_LINK_SETTINGS settings = {};
    if (KepGetLinkSettings(Handle, &settings) == KEP_SUCCESS) {
        settings.AutoNegEnabled = 1;
        settings.LoopbackMode = 0;
        (void)KepResetLink(Handle, &settings, nullptr); // the link comes back by itself otherwise
    }
    return kDone;
}

KEP_STATUS SetPcsBits(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return SetBits(Handle, kPcsBlocks, kPcsLoopback, Enable);
}

KEP_STATUS SetPmaBits(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return SetBits(Handle, kPmaLanes, kPmaLoopback, Enable);
}

// Reads the MAC link until it is up; false when a read fails or it stays down.
bool WaitForMacLink(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t i = 0; i < kMacLinkReads; i++) {
        if (i != 0) {
            KepDelayMilliseconds(kMacLinkReadDelayMs);
        }
        uint8_t state[DORV_LINK_STATE_SIZE] = {};
        if (_KepDorvGetLinkStateFromRegisters(Handle, state) != KEP_SUCCESS) {
            return false;
        }
        if (KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP) != 0) {
            return true;
        }
    }
    return false;
}
} // namespace

KEP_STATUS _KepDorvQebPrepareLoopback(KEP_ADAPTER_HANDLE Handle)
{
    for (const Step &step : kPrepare) {
        KEP_STATUS status = step.Clear != 0
                                ? _KepDorvQebModify(Handle, step.Device, step.Register, step.Clear, 0)
                                : _KepDorvWritePhyRegister16Ex(Handle, step.Device, step.Register, step.Value);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint32_t offset = kMacLoopbackRegister;
    if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_NORMAL) {
        offset += 4u * _KepDorvHw(Handle)->port;
    }
    uint32_t value = 0;
    KEP_STATUS status = _KepDorvAqReadRegister32(Handle, offset, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepDorvAqWriteRegister32(Handle, offset, (value & kMacLoopbackKeep) | kMacLoopbackSet);
}

uint32_t _KepDorvQebSetPcsLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (Enable) {
        return EnableLoopback(Handle, SetPcsBits) ? kDone : kFailed;
    }
    return DisableLoopback(Handle, SetPcsBits);
}

uint32_t _KepDorvQebSetPmaLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (!Enable) {
        return DisableLoopback(Handle, SetPmaBits);
    }
    if (!EnableLoopback(Handle, SetPmaBits)) {
        return kFailed;
    }
    if (!WaitForMacLink(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Link between MAC and PHY not estabilished.\n");
        return kFailed;
    }
    return kDone;
}

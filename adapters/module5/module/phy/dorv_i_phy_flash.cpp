// The copper PHY's SPI flash on the 40-gigabit boards that carry it: each
// operation runs the access core's flash routine on the PHY whose flash was
// found, the flash search over the PHY ports, and the external PHY resets.
#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "dorv_phy.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kPhyPorts = 4;
constexpr uint32_t kPhyPortMaskShift = 1;
constexpr uint32_t kPhyPortMask = 0xFu;
constexpr uint32_t kResetSettleMs = 500;

// Runs Routine with the flash PHY selected, the current PHY restored after.
template <typename Routine>
KEP_STATUS OnFlashPhy(KEP_ADAPTER_HANDLE Handle, Routine Run)
{
    uint32_t current = KepGetPhyAddress(Handle);
    (void)KepSetPhyAddress(Handle, _KepDorvExternalPhy(Handle).FlashPhyAddress);
    KEP_STATUS status = Run();
    (void)KepSetPhyAddress(Handle, current);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write PHY flash image.\n");
    }
    return status;
}

// The MDIO address of PHY port n, filling the table first when needed.
uint32_t PhyPortAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Port)
{
    (void)_KepDorvGetPhyAddress(Handle);
    return _KepDorvExternalPhy(Handle).PhyAddresses[Port % kPhyPorts];
}
} // namespace

KEP_STATUS _KepDorvWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t EraseFirst,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = _KepDorvStartNvmUpdate(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = OnFlashPhy(Handle, [&] { return _KepAquantiaWritePhyFlashImage(Handle, Image, Length, EraseFirst, Progress); });
    KEP_STATUS end = _KepDorvEndNvmUpdate(Handle);
    if (end != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update step.\n");
    }
    return status != KEP_SUCCESS ? status : end;
}

KEP_STATUS _KepDorvReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    return OnFlashPhy(Handle, [&] { return _KepAquantiaReadPhyFlashImage(Handle, Buffer, Length, Progress); });
}

KEP_STATUS _KepDorvErasePhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    return OnFlashPhy(Handle, [&] { return _KepAquantiaErasePhyFlash(Handle); });
}

KEP_STATUS _KepDorvReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return OnFlashPhy(Handle, [&] { return _KepAquantiaReadPhyFlash8(Handle, Offset, Value); });
}

KEP_STATUS _KepDorvWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return OnFlashPhy(Handle, [&] { return _KepAquantiaWritePhyFlash8(Handle, Offset, Value); });
}

KEP_STATUS _KepDorvGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    uint32_t current = KepGetPhyAddress(Handle);
    KEP_STATUS status = _KepAquantiaDetectPhyFlash(Handle);
    if (status == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't detect PHY flash on current PHY port.\n");
    } else if (status != KEP_SUCCESS) {
        return status;
    } else {
        _KepDorvExternalPhy(Handle).FlashPhyAddress = current;
    }
    if (adapter->ApiState.PhyFlashInfo.Detected != 0) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Searching for flash on other PHY port.\n");
    bool upwards = _KepDorvExternalPhy(Handle).PortNumber < 2;
    for (uint32_t k = 0; k < kPhyPorts; k++) {
        uint32_t port = upwards ? k : kPhyPorts - 1 - k;
        uint32_t address = PhyPortAddress(Handle, port);
        (void)KepSetPhyAddress(Handle, address);
        status = _KepAquantiaDetectPhyFlash(Handle);
        if (status == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't detect PHY flash on PHY port %d.\n", port);
            continue;
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error occurs during searching for PHY flash on port %d.\n", port);
            break;
        }
        if (adapter->ApiState.PhyFlashInfo.Detected != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PHY flash found on port %d.\n", port);
            _KepDorvExternalPhy(Handle).FlashPhyAddress = address;
            break;
        }
    }
    (void)KepSetPhyAddress(Handle, current);
    return status;
}

KEP_STATUS _KepDorvResetExternalPhys(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t current = KepGetPhyAddress(Handle);
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t select = 0;
    uint32_t mdioPort = _KepDorvHw(Handle)->func_caps.mdio_port_num;
    KEP_STATUS result = KepReadMacRegister32(Handle, DORV_MDIO_ADDRESS_SELECT(mdioPort), &select);
    uint32_t mask = (select >> kPhyPortMaskShift) & kPhyPortMask;
    auto resetAll = [&]() {
        KEP_STATUS first = KEP_SUCCESS;
        for (uint32_t port = 0; port < kPhyPorts; port++) {
            if ((mask & (1u << port)) == 0) {
                continue;
            }
            (void)KepSetPhyAddress(Handle, PhyPortAddress(Handle, port));
            KEP_STATUS one = _KepResetExternalPhy(Handle);
            if (first == KEP_SUCCESS) {
                first = one;
            }
        }
        return first;
    };
    if (result == KEP_SUCCESS && resetAll() != KEP_SUCCESS) {
        result = resetAll();
    }
    (void)KepSetPhyAddress(Handle, current);
    (void)KepReleasePhyInterface(Handle);
    KepDelayMilliseconds(kResetSettleMs);
    return result;
}

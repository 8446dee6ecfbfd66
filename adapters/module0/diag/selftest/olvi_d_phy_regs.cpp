// The PHY register test that ends the register tests of copper ports: a
// reset of the PHY (its own soft reset, or the adapter's), the
// advertisement register's reset value, then a write and read-back of it.
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_selftest.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kAttempts = 3;
constexpr uint32_t kPhyControl = 0;
constexpr uint32_t kPhyAdvertisement = 4;
constexpr uint16_t kPhySoftReset = 0x8000;
// The 10/100 abilities the advertisement register holds after a reset.
constexpr uint16_t kResetAbilities = 0x01E0;
constexpr uint16_t kTestValue = 0x0C61;
// What the register is left with: with pause on the PHYs that reset
// themselves, the abilities alone on the others.
constexpr uint16_t kSoftResetRestore = 0x0DE1;
constexpr uint16_t kAdapterResetRestore = 0x01E0;
constexpr uint32_t kAfterResetMs = 1000;
constexpr uint32_t kFirstLomSettleMs = 500;

bool ResetsItself(uint32_t PhyType) { return PhyType == 3 || PhyType == 4 || PhyType == 6 || PhyType == 8; }

uint32_t PhyTypeOf(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(Handle));
    return interface != nullptr ? interface->Hw.phy.type : 0;
}

} // namespace

KEP_STATUS _BroxOlviTestPhyRegisters(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Testing PHY registers\n");
    if (KepGetMacType(handle) == KEP_MAC_TYPE_1G_50) {
        (void)KepResetAdapter(handle);
        (void)KepStopAdapter(handle);
        KepDelayMilliseconds(kFirstLomSettleMs);
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        uint16_t restore = kAdapterResetRestore;
        if (ResetsItself(PhyTypeOf(handle))) {
            KepDebugPrint(OLVI_DEBUG_TEST, "Soft reset the PHY\n");
            uint16_t control = 0;
            (void)KepReadPhyRegister16(handle, kPhyControl, &control);
            (void)KepWritePhyRegister16(handle, kPhyControl, static_cast<uint16_t>(control | kPhySoftReset));
            restore = kSoftResetRestore;
        } else {
            KepDebugPrint(OLVI_DEBUG_TEST, "Perform full adapter RESET to reset PHY\n");
            (void)KepResetAdapter(handle);
            (void)KepStopAdapter(handle);
        }
        KepDelayMilliseconds(kAfterResetMs);
        (void)_KepOlviInitPhyParamsIfNeeded(handle);
        uint16_t value = 0;
        (void)KepReadPhyRegister16(handle, kPhyAdvertisement, &value);
        if ((value & kResetAbilities) != kResetAbilities) {
            KepDebugPrint(OLVI_DEBUG_FAILURE, "PHY Reset Test FAILED - PHY reg %d read 0x%04x after reset\n",
                          kPhyAdvertisement, value);
            status = BROX_STATUS_PHY_REGISTER_TEST_FAILED;
            continue;
        }
        (void)KepWritePhyRegister16(handle, kPhyAdvertisement, kTestValue);
        uint16_t readBack = 0;
        (void)KepReadPhyRegister16(handle, kPhyAdvertisement, &readBack);
        if (readBack != kTestValue) {
            KepDebugPrint(OLVI_DEBUG_FAILURE, "PHY Read/Write Test FAILED - PHY reg %d wrote 0x%04x but read 0x%04x\n",
                          kPhyAdvertisement, kTestValue, readBack);
            status = BROX_STATUS_PHY_WRITE_FAILED;
            continue;
        }
        (void)KepWritePhyRegister16(handle, kPhyAdvertisement, restore);
        return KEP_SUCCESS;
    }
    return status;
}

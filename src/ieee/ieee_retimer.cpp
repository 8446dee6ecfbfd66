// The retimer's pattern writes, through the family's I2C write for a caller
// that holds the PHY interface.
#include "ieee_retimer.h"

#include <initializer_list>

#include "device_priv_i.h"
#include "ieee_family.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kWriteSettleMs = 5;
constexpr uint16_t kIdRegister = 0;

struct RetimerWrite {
    uint16_t Register;
    uint16_t Value;
};

// The (register, value) writes of each pattern, in order.
constexpr RetimerWrite kPattern57[] = {
    {0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022}, {0x1896, 0x2000},
    {0x1898, 0xFF00}, {0x1899, 0xFF00}, {0x189A, 0x0000}, {0x189B, 0x0000}, {0x189C, 0x0001},
    {0x1896, 0x2002}, {0x188E, 0x0018}, {0x188E, 0x0019}, {0x1892, 0x0022},
};
constexpr RetimerWrite kPattern59[] = {
    {0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022}, {0x1896, 0x2040},
    {0x1896, 0x2041}, {0x188E, 0x0018}, {0x188E, 0x0019}, {0x1892, 0x0022},
};
constexpr RetimerWrite kPattern62[] = {
    {0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022}, {0x1896, 0x2000},
    {0x1896, 0x2001}, {0x188E, 0x0018}, {0x188E, 0x0019}, {0x1892, 0x0022},
};

template <size_t Count>
KEP_STATUS WriteAll(KEP_ADAPTER_HANDLE Handle, uint8_t Address, const RetimerWrite (&Writes)[Count])
{
    KEP_STATUS status = KEP_SUCCESS;
    for (const RetimerWrite &write : Writes) {
        status = _IeeeFamilyWriteI2CCombinedUnlocked(Handle, write.Register, write.Value, Address);
        KepDelayMilliseconds(kWriteSettleMs);
    }
    return status;
}

} // namespace

KEP_STATUS _IeeeGetInPhiAddress(BROX_ADAPTER_NODE *Node, uint8_t *Address)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    if (!KepIsAdapterHandleValid(handle) || Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint8_t candidate : {static_cast<uint8_t>(IEEE_RETIMER_ADDRESS_FIRST),
                              static_cast<uint8_t>(IEEE_RETIMER_ADDRESS_SECOND)}) {
        // The read runs as the PHY flash's owner would; the ownership's flag
        // is as it was afterwards.
        uint8_t &owned = _KepGetAdapterStructure(handle)->ApiState.PhyFlashOwned;
        const uint8_t wasOwned = owned;
        owned = 1;
        uint16_t value = kIdRegister;
        const KEP_STATUS status = KepReadI2CCombined(handle, candidate, &value, 0);
        owned = wasOwned;
        if (status == KEP_SUCCESS && value == IEEE_RETIMER_ID) {
            *Address = candidate;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _IeeeInPhiSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    (void)_IeeeFamilySetPhyDebugMode(handle, true, false);
    const uint8_t address = Record->RetimerAddress;
    switch (TestNumber) {
    case 57:
    case 70: return WriteAll(handle, address, kPattern57);
    case 59: return WriteAll(handle, address, kPattern59);
    case 62: return WriteAll(handle, address, kPattern62);
    default: return KEP_SUCCESS;
    }
}

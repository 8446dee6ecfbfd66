// The alternate-RAM MAC address of the 100-gigabit module against a fake
// firmware that answers the alternate-structure read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kepadminq.h"
#include "kepstatus.h"
#include "sivo_eeprom.h"
#include "sivo_fake_csr.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"

namespace {

// A global because the function table slot takes a plain function, which cannot carry a captured
// value. Each test sets it before its read, so no test relies on what another one left.
uint32_t g_altRamSize = 2048;

KEP_STATUS AltRamSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = g_altRamSize;
    return KEP_SUCCESS;
}

// The fake firmware holds the two dwords of PF 3's block.
void AnswerAltRam(FakeCsrDevice &Device, uint32_t First, uint32_t Second, std::vector<uint32_t> *Addresses)
{
    // The capture copies the two values and the pointer, not the vector, so the caller's vector
    // has to outlive the handler's last call. The descriptor comes by reference, so writing into
    // it is the answer.
    Device.Handler = [=](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        if (KepAdminQGetOpcode(&Desc) == 0x0902) {
            Addresses->push_back(KepAdminQGetParameter32(&Desc, 0));
            Addresses->push_back(KepAdminQGetParameter32(&Desc, 8));
            KepAdminQSetParameter32(&Desc, 4, First);
            KepAdminQSetParameter32(&Desc, 12, Second);
        }
    };
}

} // namespace

TEST(SivoAltRam, MacAddressOfThePfBlockAndItsValidBit)
{
    struct Case {
        uint32_t Second;
        KEP_STATUS Expected;
    };
    // The two second dwords differ in bit 31 alone, so that bit decides the status.
    const Case cases[] = {{0x8000CCDDu, KEP_SUCCESS}, {0x0000CCDDu, KEP_STATUS_ALTRAM_MAC_ADDRESS_INVALID}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Second);
        FakeCsrDevice device;
        device.Hw()->pf_id = 3;
        device.Record()->FunctionTable.GetAltRamSize = AltRamSize;
        g_altRamSize = 2048;
        std::vector<uint32_t> addresses;
        AnswerAltRam(device, 0x44332211u, c.Second, &addresses);
        uint8_t mac[6] = {};
        EXPECT_EQ(c.Expected, _KepSivoReadAltRamMacAddress(device.Record(), mac));
        // Bytes leave each dword lowest first: 0x44332211 gives 11 22 33 44, and the low half of
        // the second, 0xCCDD, gives DD CC. The address is filled in even when the valid bit is
        // clear.
        const uint8_t expected[6] = {0x11, 0x22, 0x33, 0x44, 0xDD, 0xCC};
        EXPECT_EQ(0, memcmp(expected, mac, sizeof(mac)));
        // A function's block is 64 dwords, so PF 3 starts at 192, and one command asks for 192 and
        // 193.
        EXPECT_EQ((std::vector<uint32_t>{3 * 64, 3 * 64 + 1}), addresses);
    }
}

TEST(SivoAltRam, BlockBeyondTheAltRamIsARefusedRead)
{
    FakeCsrDevice device;
    device.Hw()->pf_id = 3;
    device.Record()->FunctionTable.GetAltRamSize = AltRamSize;
    // With 192 dwords the last address is 191, so PF 3's block starts just past the end and must
    // be refused before a command goes out.
    g_altRamSize = 3 * 64;
    std::vector<uint32_t> addresses;
    AnswerAltRam(device, 0, 0, &addresses);
    uint8_t mac[6] = {};
    EXPECT_EQ(KEP_STATUS_ALTRAM_READ_FAILED, _KepSivoReadAltRamMacAddress(device.Record(), mac));
    EXPECT_TRUE(addresses.empty());
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadAltRamMacAddress(device.Record(), nullptr));
}

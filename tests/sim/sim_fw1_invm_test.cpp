// The integrated NVM records of the simulated Q70: the dwords at 0x12120
// built from the description when the adapter has no flash (the MAC address
// as word autoloads, the version record), none programmed with a flash,
// kept for the next process and not programmed by register writes.
#include "sim_fw1_nvm_host.h"

#include <fstream>
#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_invm.h"

namespace {
using namespace fw1nvm;

std::vector<uint32_t> Dump()
{
    std::vector<uint32_t> dwords;
    for (uint32_t n = 0; n < SIM_FW1_INVM_DWORDS; n++) {
        dwords.push_back(Read(SIM_FW1_INVM_DATA + 4 * n));
    }
    return dwords;
}

// The word-autoload walk over the records as a reader of the format does
// it: -1 when the word is not found before the end record.
int32_t AutoloadWord(const std::vector<uint32_t> &dwords, uint32_t word)
{
    for (uint32_t i = 0; i < dwords.size();) {
        const uint32_t type = dwords[i] & 0x7;
        if (type == 0) {
            return -1;
        }
        if (type == 1 && ((dwords[i] >> 9) & 0x7F) == word) {
            return static_cast<int32_t>(dwords[i] >> 16);
        }
        i += type == 2 ? 2 : type == 4 ? 9 : 1;
    }
    return -1;
}

class SimFw1InvmTest : public NvmHostTest
{
};

TEST_F(SimFw1InvmTest, RecordsOfAnAdapterWithoutFlash)
{
    struct Case {
        const char *name;
        uint32_t macType;
        const char *keys;
        uint32_t major, minor, imageType;
    };
    const Case cases[] = {
        {"Q70 without flash, version 0x3056", fumo_Q70, "flash_present = no\neeprom_version = 0x3056\n", 3, 5, 6},
        {"the flashless Q70, default version", fumo_Q70_flashless, "", 2, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(c.macType, std::string(c.keys) + "mac_address = 00:1b:21:aa:bb:cc\n"));
        const std::vector<uint32_t> dwords = Dump();
        EXPECT_EQ(0x1B00, AutoloadWord(dwords, 0));
        EXPECT_EQ(0xAA21, AutoloadWord(dwords, 1));
        EXPECT_EQ(0xCCBB, AutoloadWord(dwords, 2));
        EXPECT_EQ(-1, AutoloadWord(dwords, 5)) << "only the MAC address is programmed";
        // The version record in dword 61, dword 60 blank.
        const uint32_t version = dwords[61];
        EXPECT_EQ(0u, dwords[60]);
        EXPECT_EQ(c.major, (version >> 7) & 0x3F);
        EXPECT_EQ(c.minor, (version >> 3) & 0xF);
        EXPECT_EQ(c.imageType, (version >> 23) & 0x3F);
        EXPECT_EQ(0u, version & 0x7FE007) << "read directly from dword 61";
        EXPECT_EQ(dwords, SimFw1InvmDwords(Device()));
    }
}

TEST_F(SimFw1InvmTest, AnAdapterWithFlashHasNothingProgrammed)
{
    Start(Adapter(fumo_Q70));
    EXPECT_EQ(std::vector<uint32_t>(SIM_FW1_INVM_DWORDS, 0), Dump());
    // Q71 and the server family have no iNVM: on the server family the
    // offsets are plain registers, on Q71 its OTP array (sim_fw1_otp.h),
    // which a write does not program unless programming is enabled.
    for (uint32_t macType : {fumo_Q71, fumo_Q61}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType));
        EXPECT_TRUE(SimFw1InvmDwords(Device()).empty());
        Write(SIM_FW1_INVM_DATA, 0x1234);
        EXPECT_EQ(macType == fumo_Q71 ? 0u : 0x1234u, Read(SIM_FW1_INVM_DATA));
    }
}

TEST_F(SimFw1InvmTest, RecordsAreKeptAndNotProgrammedByWrites)
{
    Start(Adapter(fumo_Q70_flashless));
    const std::vector<uint32_t> first = Dump();
    Write(SIM_FW1_INVM_DATA + 4 * 10, 0xFFFFFFFF);
    Write(SIM_FW1_INVM_DATA, 0);
    EXPECT_EQ(first, Dump()) << "writes do not program the iNVM";
    // The records are the adapter's state: the next process reads them from there.
    std::ifstream in(host_->Directory() + "/state/a0/invm.bin", std::ios::binary | std::ios::ate);
    EXPECT_EQ(4 * SIM_FW1_INVM_DWORDS, static_cast<uint32_t>(in.tellg()));
    {
        std::ofstream out(host_->Directory() + "/state/a0/invm.bin", std::ios::binary | std::ios::in);
        out.seekp(4 * 3);
        const char record[4] = {0x01, 0x0A, 0x34, 0x12}; // word 5 = 0x1234
        out.write(record, 4);
    }
    EXPECT_TRUE(InAnotherProcess([] { return AutoloadWord(Dump(), 5) == 0x1234; }));
    host_->Reload();
    EXPECT_EQ(0x1234, AutoloadWord(Dump(), 5));
    EXPECT_EQ(0x1B00, AutoloadWord(Dump(), 0) & 0xFF00) << "the other records as they were";
}

} // namespace

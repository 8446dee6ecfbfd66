// flashwright on a 40-gigabit adapter whose serial flash chip came blank, so
// that its firmware does not start: the inventory finds no Shadow RAM, an
// update is refused before anything is written (blank mode offers no
// module operations to check the image against), and once the access layer
// has programmed an image the next power cycle starts the firmware and the
// inventory shows the image's versions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dorv_flash.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_image_support.h"
#include "dorv_services.h"
#include "kepflash.h"
#include "program_runner.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
constexpr uint32_t kFlashSize = 0x800000;
const char kAdapterLine[] = "[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n";

class DorvBlankFlashwrightTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "flash_jedec = 0x20BB17\n"; }
    ProgramRun Flashwright(const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path());
        options.SetVariables.push_back({"KEP_SIMHOST", HostDirectory()});
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }
    // The adapter's flash as the host keeps it.
    static std::vector<uint8_t> Flash()
    {
        std::vector<uint8_t> bytes(kFlashSize);
        EXPECT_TRUE(SimDeviceReadNvm(DorvImageTestDevice(), 0, bytes.data(), kFlashSize));
        return bytes;
    }
    static void ExpectLines(const std::string &Text, const std::vector<std::string> &Lines)
    {
        for (const std::string &line : Lines) {
            SCOPED_TRACE(line);
            EXPECT_NE(std::string::npos, Text.find(line)) << Text;
        }
    }
    TempDirectory m_work;
};

TEST_F(DorvBlankFlashwrightTest, BlankAdapterIsRefusedThenProgrammedAndInventoried)
{
    const std::vector<uint8_t> blank(kFlashSize, 0xFF);
    ASSERT_TRUE(Flash() == blank);

    ProgramRun inventory = Flashwright({"-i", "-l", "blank.log"});
    EXPECT_EQ(3, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(m_work.Read("blank.log"), {kAdapterLine, "\tShadow RAM inventory failed.\n",
                                           "\tETrackId               : FFFFFFFF\n",
                                           "\tNVM Version            : N/A(N/A)\n"});

    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.versions.nvmVersion = 0x7003;
    spec.versions.etrack = 0x80004444u;
    std::vector<uint8_t> image = DorvImageTestShortImage(spec);
    std::ofstream(m_work.Path() + "/dorv.bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary)
        << "CONFIG VERSION: 1.26.0\n\nBEGIN DEVICE\nDEVICENAME: 40 Gigabit Ethernet Controller\n"
           "VENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\nSUBDEVICE: 0000\nNVM IMAGE: dorv.bin\n"
           "EEPID: 80004444\nEND DEVICE\n";
    ProgramRun update = Flashwright({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(23, update.ExitCode) << update.Out << update.Err;
    ExpectLines(m_work.Read("update.log"), {"Incorrect image dorv.bin.\n"});
    EXPECT_TRUE(Flash() == blank);

    // The access layer programs the chip; a power cycle starts the firmware.
    ASSERT_EQ(0u, Open(DORV_INIT_NVM_ANY));
    ASSERT_EQ(DORV_FLASH_MODE_BLANK, _KepDorvGetFlashMode(Handle()));
    ASSERT_EQ(0u, KepWriteFlashImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), nullptr));
    Close();
    SimDeviceReset();
    EXPECT_TRUE(Flash() == image);

    ProgramRun programmed = Flashwright({"-i", "-l", "programmed.log"});
    EXPECT_EQ(0, programmed.ExitCode) << programmed.Out << programmed.Err;
    ExpectLines(m_work.Read("programmed.log"),
                {kAdapterLine, "\tETrackId               : 80004444\n", "\tNVM Version            : 7.03(7.03)\n"});
}
} // namespace

// The sample on a fresh default host, updated from the interactive table:
// the table printed after the update shows what each adapter now holds.
#include <string>

#include "default_host_sample.h"
#include "sim_update_run.h"

namespace {

// Leaving the first table with X ends with 51: an update remains available.
// Then every adapter is chosen and updated without a backup; the table after
// the update names each adapter's new NVM beside "Update successful", the
// versions the next run's table shows as "Up to date".
TEST(SampleInteractiveRun, TableAfterTheUpdateShowsTheNewVersions)
{
    TempDirectory work;
    std::string error;
    ASSERT_TRUE(MakeDefaultHostSample(work, &error)) << error;
    ProgramOptions options = DefaultHostFlashwrightOptions(work.Path());
    const std::string sample = work.Path() + "/sample/";
    options.Input = "X\n";
    ProgramRun offered = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", sample}, options);
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    ExpectLines(offered.Out, {"01) 100 Gigabit Ethernet Controller     4.40(4.28)   1592 00:059 Update        \n",
                              "03) 10 Gigabit Ethernet Controller J46  1.56(1.38)   1528 00:175 Update        \n",
                              "Tool execution completed with the following status: Update available for one or "
                              "more adapters.\n"});

    // The first run created the default host.
    UseVirtualClockOnDefaultHost(work);
    ASSERT_FALSE(HasFatalFailure());

    options.Input = "A\nN\n";
    ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", sample}, options);
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    const size_t progress = updated.Out.find("Update in progress.");
    ASSERT_NE(std::string::npos, progress) << updated.Out;
    const std::string after = updated.Out.substr(progress);
    // A row and its continuation line: the rest of the description padded to
    // its 34 characters, the empty columns, and the rest of the status.
    auto successful = [](const std::string &Row, const std::string &Description) {
        return Row + "Update        \n    " + Description + std::string(34 - Description.size(), ' ') +
               std::string(27, ' ') + "successful    \n";
    };
    ExpectLines(after, {successful("01) 100 Gigabit Ethernet Controller     4.50(4.32)   1592 00:059 ", "W26 (1592)"),
                        successful("02) 40 Gigabit Ethernet Controller Z35  6.02(6.02)   1572 00:094 ", "(1572)"),
                        successful("03) 10 Gigabit Ethernet Controller J46  1.57(1.39)   1528 00:175 ", "(1528)"),
                        successful("04) Gigabit Ethernet Controller Q61     2.02(2.02)   1EF0 00:216 ", "(1EF0)"),
                        "Tool execution completed with the following status: All operations completed "
                        "successfully.\n"});
    EXPECT_FALSE(work.Exists("sample/00AAAF000000")) << "no backup was asked for";

    options.Input = "X\n";
    ProgramRun next = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", sample}, options);
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectSampleTableUpToDate(next.Out);
}

// Each sample image is named after the NVM version it holds as the table
// shows it, and the 100-gigabit image's VPD names that version too.
TEST(SampleInteractiveRun, SampleImagesAreNamedAndFilledAsTheTableShowsThem)
{
    TempDirectory work;
    std::string error;
    ASSERT_TRUE(MakeDefaultHostSample(work, &error)) << error;
    ExpectLines(work.Read("sample/romsmith.cfg"), {"NVM IMAGE: sivo0_4.50.bin\n", "NVM IMAGE: dorv0_6.02.bin\n",
                                                    "NVM IMAGE: tesk0_1.57.bin\n", "EEP IMAGE: olvi0_2.02.eep\n"});
    for (const char *image : {"sivo0_4.50.bin", "dorv0_6.02.bin", "tesk0_1.57.bin", "olvi0_2.02.eep"}) {
        EXPECT_TRUE(work.Exists(std::string("sample/") + image)) << image;
    }
    const std::string package = work.Read("sample/sivo0_4.50.bin");
    EXPECT_NE(std::string::npos, package.find("V0\x09" "FFV4.50.0")) << "the VPD's family version";
    EXPECT_EQ(std::string::npos, package.find("FFV4.40.0")) << "no VPD of the older NVM is left";
}

} // namespace

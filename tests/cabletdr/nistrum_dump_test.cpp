// The Nistrum PHY's register dump: its lines go to "RegDump.txt" in the
// current directory, appended run after run; a directory it cannot write
// gets a logged failure and no file. And the process-wide thresholds and
// capture flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cable_tdr_fixture.h"
#include "debug_capture.h"
#include "diag_port_host.h"
#include "kepregister.h"
#include "olvi_d_tdr_nistrum.h"
#include "sim_os_session.h"

namespace {

// Runs the register dump on a simulated Q36 port and reads back the text file it leaves, then
// repeats it where no file can be made. The dump writes to the current directory, so the fixture
// moves each test into a new temporary directory and returns to the old one afterwards. The last
// test needs no port and checks the process-wide thresholds and capture flag through their own
// functions.
constexpr uint8_t kBusQ36 = 0x36;  // MAC id 20: the KYT second-generation PHY (PHY type 4)
constexpr DiagPort kPorts[] = {{kBusQ36, "q36", "1g", "0x1DC0", "xoln"}};

class NistrumDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.Start(DiagPortHostText(kPorts, "media = copper\n")));
        BroxResetLayerStateForTest();
        ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
        // An array and not a pointer to a literal, because mkdtemp writes the generated name over
        // the XXXXXX.
        char folder[] = "/tmp/c127dumpXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        folder_ = folder;
        char *previous = getcwd(nullptr, 0);
        ASSERT_NE(nullptr, previous);
        previous_ = previous;
        // With a null buffer getcwd allocates the string itself, so it is freed once copied.
        free(previous);
        ASSERT_EQ(0, chdir(folder_.c_str()));
    }
    void TearDown() override
    {
        // Leaves the temporary directory before removing it. The dump file goes first, since rmdir
        // takes only an empty directory, and the adapter list is freed while the session still
        // runs.
        EXPECT_EQ(0, chdir(previous_.c_str()));
        (void)unlink((folder_ + "/RegDump.txt").c_str());
        (void)rmdir(folder_.c_str());
        BroxFreeAdapterList(&list_);
        BroxResetLayerStateForTest();
        session_.Stop();
        _BroxOlviNistrumResetStateForTest();
    }

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
    std::string folder_;
    std::string previous_;
};

} // namespace

TEST_F(NistrumDumpTest, TheDumpAppendsOneLinePerRegisterToRegDumpInTheCurrentDirectory)
{
    BROX_ADAPTER_NODE *node = OpenDiagPort(list_, kBusQ36, 0xFF000000u);
    ASSERT_NE(nullptr, node);
    _BroxOlviNistrumDumpRegisters(node->AdapterHandle);
    // The second run must append and not overwrite: two runs of 28 registers make the 56 lines
    // expected.
    _BroxOlviNistrumDumpRegisters(node->AdapterHandle);
    const std::vector<std::string> lines = FileLines(folder_ + "/RegDump.txt");
    ASSERT_EQ(56u, lines.size());
    const char *order[] = {"0x0000", "0x2F58", "0x2F52", "0x2FB1", "0x2FB2", "0x2010", "0x2011",
                           "0x20DD", "0x20DE", "0x28B4", "0x2F70", "0x1F30", "0x1F31", "0x1F35",
                           "0x1F3E", "0x1F54", "0x1F55", "0x1F56", "0x1F72", "0x1F76", "0x1F77",
                           "0x1F78", "0x1F79", "0x1895", "0x1796", "0x1F98", "0x187A", "0x4012"};
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0u, lines[i].rfind(std::string("reg ") + order[i % 28] + " value: 0x", 0)) << lines[i];
    }
    // The control register as the PHY holds it, in lower-case hexadecimal.
    uint16_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node->AdapterHandle, 0, &control));
    char first[64];
    std::snprintf(first, sizeof first, "reg 0x0000 value: 0x%x", control);
    EXPECT_EQ(first, lines[0]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(NistrumDumpTest, ADirectoryThatCannotBeWrittenGetsALoggedFailureAndNoFile)
{
    BROX_ADAPTER_NODE *node = OpenDiagPort(list_, kBusQ36, 0xFF000000u);
    ASSERT_NE(nullptr, node);
    // The current directory removed under the run: no file can be made in
    // it, whoever runs the test.
    const std::string gone = folder_ + "/gone";
    ASSERT_EQ(0, mkdir(gone.c_str(), 0700));
    ASSERT_EQ(0, chdir(gone.c_str()));
    ASSERT_EQ(0, rmdir(gone.c_str()));
    DebugCapture capture(0x900000u);
    _BroxOlviNistrumDumpRegisters(node->AdapterHandle);
    EXPECT_NE(std::string::npos, capture.Text().find("_BroxOlviNistrumDumpRegisters: cannot open RegDump.txt"));
    struct stat info = {};
    EXPECT_NE(0, stat((gone + "/RegDump.txt").c_str(), &info));
    // Back to a directory that exists before the node is released.
    ASSERT_EQ(0, chdir(folder_.c_str()));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST(NistrumSettings, TheThresholdsStartUnsetAndTakeTheDefaultsOrTheCallersValues)
{
    // A plain TEST has no fixture to clear the shared state, so the test resets it here and again
    // at its end.
    _BroxOlviNistrumResetStateForTest();
    EXPECT_FALSE(_BroxOlviNistrumThresholdsSet());
    // Null selects the default thresholds; an array replaces all of them, as the values 1 to 6
    // show further down.
    _BroxOlviNistrumSetThresholds(nullptr);
    EXPECT_TRUE(_BroxOlviNistrumThresholdsSet());
    uint32_t values[OLVI_NISTRUM_THRESHOLDS] = {};
    _BroxOlviNistrumGetThresholds(values);
    const uint32_t defaults[OLVI_NISTRUM_THRESHOLDS] = {200, 400, 60, 100, 75, 75};
    EXPECT_EQ(0, std::memcmp(defaults, values, sizeof values));
    const uint32_t mine[OLVI_NISTRUM_THRESHOLDS] = {1, 2, 3, 4, 5, 6};
    _BroxOlviNistrumSetThresholds(mine);
    _BroxOlviNistrumGetThresholds(values);
    EXPECT_EQ(0, std::memcmp(mine, values, sizeof values));
    EXPECT_FALSE(_BroxOlviNistrumIsCaptureEnabled());
    _BroxOlviNistrumEnableCapture();
    EXPECT_TRUE(_BroxOlviNistrumIsCaptureEnabled());
    _BroxOlviNistrumDisableCapture();
    EXPECT_FALSE(_BroxOlviNistrumIsCaptureEnabled());
    _BroxOlviNistrumResetStateForTest();
}

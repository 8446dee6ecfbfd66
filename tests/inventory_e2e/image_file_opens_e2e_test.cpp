// How often a run opens its input files: the configuration and each image
// it names are opened once per run, by the inventory of the interactive
// table, by the update of every adapter with its backup and verification,
// and by the update of the 40-gigabit adapter alone. The simulated host
// counts the opens for reading (run statistics, state/run_opens.txt). A
// file that cannot be read gives the message and exit code of the first
// step that reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "default_host_sample.h"
#include "program_runner.h"

namespace {

const char *const kInputs[] = {"romsmith.cfg", "sivo0_4.50.bin", "dorv0_6.02.bin", "tesk0_1.57.bin",
                               "olvi0_2.02.eep"};

// The opens the runs since the last call recorded, per last component of
// the name opened (a file opened under two spellings counts twice); the
// record is removed, so that the next run counts afresh.
std::map<std::string, unsigned> TakeOpens(const TempDirectory &Work)
{
    const std::string name = "state/kep-simhost/state/run_opens.txt";
    std::istringstream lines(Work.Read(name));
    std::map<std::string, unsigned> opens;
    unsigned count = 0;
    std::string path;
    while (lines >> count >> path) {
        const size_t slash = path.rfind('/');
        opens[slash == std::string::npos ? path : path.substr(slash + 1)] += count;
    }
    std::remove((Work.Path() + "/" + name).c_str());
    return opens;
}

class ImageFileOpens : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(MakeDefaultHostSample(m_work, &error)) << error;
        m_options = FlashwrightOptions(m_work.Path(), false);
        m_options.UnsetVariables.push_back("KEP_SIMHOST");
        m_options.SetVariables.push_back({"XDG_STATE_HOME", m_work.Path() + "/state"});
        m_options.SetVariables.push_back({"KEP_SIMHOST_STATS", "1"});
        // The first run creates the default host and shows the table; its
        // waits run on the virtual clock from here on.
        m_options.Input = "X\n\n";
        m_table = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", Sample()}, m_options);
        UseVirtualClockOnDefaultHost(m_work);
        m_options.Input.clear();
    }
    std::string Sample() const { return m_work.Path() + "/sample/"; }

    TempDirectory m_work;
    ProgramOptions m_options;
    ProgramRun m_table;
};

TEST_F(ImageFileOpens, TheTablesInventoryOpensEachFileOnce)
{
    EXPECT_EQ(51, m_table.ExitCode) << m_table.Out << m_table.Err;
    std::map<std::string, unsigned> opens = TakeOpens(m_work);
    for (const char *input : kInputs) {
        EXPECT_EQ(1u, opens[input]) << input;
    }
}

TEST_F(ImageFileOpens, AnUpdateOfEveryAdapterOpensEachFileOnce)
{
    (void)TakeOpens(m_work);
    ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-a", Sample(), "-l", "update.log", "-o",
                                                           "update.xml"},
                                    m_options);
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    std::map<std::string, unsigned> opens = TakeOpens(m_work);
    for (const char *input : kInputs) {
        EXPECT_EQ(1u, opens[input]) << input;
    }

    // The next table shows what the one copy of each image put there.
    m_options.Input = "X\n\n";
    ProgramRun next = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", Sample()}, m_options);
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectSampleTableUpToDate(next.Out);
}

TEST_F(ImageFileOpens, AnUpdateOfThe40GigabitAdapterOpensItsImageOnce)
{
    (void)TakeOpens(m_work);
    ProgramRun updated =
        RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-a", Sample(), "-m", "00AA5E000000", "-l", "u40.log"},
                   m_options);
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    std::map<std::string, unsigned> opens = TakeOpens(m_work);
    EXPECT_EQ(1u, opens["romsmith.cfg"]);
    EXPECT_EQ(1u, opens["dorv0_6.02.bin"]);
    for (const auto &[name, count] : opens) {
        EXPECT_LE(count, 1u) << name;
    }
}

// The error and warning lines of a log.
std::string Complaints(const std::string &Log)
{
    std::istringstream lines(Log);
    std::string line;
    std::string complaints;
    while (std::getline(lines, line)) {
        if (line.rfind("Error:", 0) == 0 || line.rfind("Warning:", 0) == 0) {
            complaints += line + "\n";
        }
    }
    return complaints;
}

TEST(UnreadableInputFile, TheFirstReaderSaysWhatIsWrong)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *Name;
        const char *File;  // of the sample
        // Spoils the file at Path.
        void (*Spoil)(const std::string &Path);
        int ExitCode;
        std::string Complaints;
    } cases[] = {
        {"missing", "dorv0_6.02.bin", [](const std::string &Path) { fs::remove(Path); }, 2,
         "Error:   Config file line 19: File does not exist: 'sample/dorv0_6.02.bin'\n"
         "Error:   Cannot parse CONFIG VERSION parameter due to the mistakes in configuration file.\n"},
        {"a symbolic link", "dorv0_6.02.bin",
         [](const std::string &Path) {
             fs::rename(Path, Path + ".real");
             fs::create_symlink("dorv0_6.02.bin.real", Path);
         },
         2, "Error:   Can't open NVM image file [sample/dorv0_6.02.bin].\n"},
        {"a folder", "dorv0_6.02.bin",
         [](const std::string &Path) {
             fs::remove(Path);
             fs::create_directory(Path);
         },
         2, "Error:   Can't open NVM image file [sample/dorv0_6.02.bin].\n"},
        {"empty", "dorv0_6.02.bin", [](const std::string &Path) { fs::resize_file(Path, 0); }, 1,
         "Error:   Failed to load sample/dorv0_6.02.bin. Please verify if the file is valid.\n"},
        {"too short to have a kind", "dorv0_6.02.bin", [](const std::string &Path) { fs::resize_file(Path, 40); },
         1, "Error:   Failed to load sample/dorv0_6.02.bin. Please verify if the file is valid.\n"},
        {"truncated", "dorv0_6.02.bin", [](const std::string &Path) { fs::resize_file(Path, 100000); }, 23,
         "Error:   Incorrect image sample/dorv0_6.02.bin.\n"},
        {"an empty EEPROM text", "olvi0_2.02.eep", [](const std::string &Path) { fs::resize_file(Path, 0); }, 1,
         "Error:   Failed to load sample/olvi0_2.02.eep. Please verify if the file is valid.\n"},
        {"no configuration", "romsmith.cfg", [](const std::string &Path) { fs::remove(Path); }, 2,
         "Error:   Can't open config file 'sample/romsmith.cfg'.\n"},
        {"an empty configuration", "romsmith.cfg", [](const std::string &Path) { fs::resize_file(Path, 0); }, 2,
         "Error:   Cannot find markup 'CONFIG VERSION' with correct format.\n"
         "Error:   Cannot parse CONFIG VERSION parameter due to the mistakes in configuration file.\n"},
        {"a folder for the configuration", "romsmith.cfg",
         [](const std::string &Path) {
             fs::remove(Path);
             fs::create_directory(Path);
         },
         2, "Error:   Can't open config file 'sample/romsmith.cfg'.\n"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        TempDirectory work;
        std::string error;
        ASSERT_TRUE(MakeDefaultHostSample(work, &error)) << error;
        ProgramOptions options = FlashwrightOptions(work.Path(), false);
        options.UnsetVariables.push_back("KEP_SIMHOST");
        options.SetVariables.push_back({"XDG_STATE_HOME", work.Path() + "/state"});
        // An inventory without the configuration creates the default host.
        ProgramRun created = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i"}, options);
        ASSERT_EQ(0, created.ExitCode) << created.Out << created.Err;
        UseVirtualClockOnDefaultHost(work);
        test.Spoil(work.Path() + "/sample/" + test.File);
        ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-a", "sample/", "-l", "u.log"}, options);
        EXPECT_EQ(test.ExitCode, updated.ExitCode) << updated.Out << updated.Err;
        EXPECT_EQ(test.Complaints, Complaints(work.Read("sample/u.log")));
    }
}

} // namespace

// flashwright end to end on a simulated 40-gigabit adapter: what a user is
// told when something other than the image goes wrong. An image path that
// names no regular file, a log or result file on a disk that fills up, an
// NVM held by another agent, an erase that fails or loses power: each run
// says what happened, exits with the code that says it, and the flash
// afterwards is what the message claims.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../inventory_e2e/dorv_update_host.h"

namespace {

class FlashwrightOutcomes : public DorvUpdateRun {
protected:
    void SetUp() override
    {
        DorvUpdateRun::SetUp();
        MakeImage(kNewerImage, kNewerETrack);
    }

    // The configuration "update.cfg" with its NVM IMAGE naming Image.
    void NameImage(const std::string &Image)
    {
        std::string text = m_work.Read("update.cfg");
        const std::string from = "NVM IMAGE: dorv.bin\n";
        size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << text;
        text.replace(at, from.size(), "NVM IMAGE: " + Image + "\n");
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary) << text;
    }

    // Whether Name is in the work folder (a link counts, not its target).
    bool Present(const std::string &Name) const
    {
        struct stat info = {};
        return lstat((m_work.Path() + "/" + Name).c_str(), &info) == 0;
    }
};

struct PathCase {
    const char *What;
    std::string Image; // the NVM IMAGE of the entry
    int ExitCode;
    std::string Message; // in the log
};

// An image path that names no regular file is refused before anything is
// written: a missing file by the configuration reader, anything else there
// is (a directory, a FIFO, a link to a device) when the image is opened.
TEST_F(FlashwrightOutcomes, ImagePathThatIsNoRegularFileIsRefusedWithItsMessage)
{
    ASSERT_EQ(0, mkdir((m_work.Path() + "/folder").c_str(), 0700));
    ASSERT_EQ(0, mkfifo((m_work.Path() + "/fifo").c_str(), 0600));
    ASSERT_EQ(0, symlink("/dev/zero", (m_work.Path() + "/zero.bin").c_str()));
    const std::string before = Flash();
    const PathCase cases[] = {
        {"directory", "folder", 2, "Error:   Can't open NVM image file [folder].\n"},
        {"FIFO", "fifo", 2, "Error:   Can't open NVM image file [fifo].\n"},
        {"link to /dev/zero", "zero.bin", 2, "Error:   Can't open NVM image file [zero.bin].\n"},
        {"missing file", "missing.bin", 2, "Error:   Config file line 9: File does not exist: 'missing.bin'\n"},
    };
    for (const PathCase &path : cases) {
        SCOPED_TRACE(path.What);
        MakeImage(kNewerImage, kNewerETrack);
        NameImage(path.Image);
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(path.ExitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_NE(std::string::npos, log.find(path.Message)) << log;
        if (path.Image != "missing.bin") {
            EXPECT_EQ(std::string::npos, log.find("File does not exist")) << log;
        }
        EXPECT_EQ(std::string::npos, log.find("Flash update started")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash is untouched";
    }
}

struct LogCase {
    const char *What;
    std::vector<std::string> Arguments;
    int ExitCode; // with a log written whole
    const char *FailingWrite;
};

// A log on a disk that fills up: the run no longer passes for a good one.
// It ends with the log file's code after "Can't close log file.", and the
// lines written before the disk filled stay in the file. What the run did
// to the device stands: the update is made.
TEST_F(FlashwrightOutcomes, LogThatCannotBeWrittenWholeEndsTheRunWithTheLogFileCode)
{
    const LogCase cases[] = {
        {"update, later write", {"-u", "-c", "update.cfg", "-l", "run.log"}, 0, "4"},
        {"inventory, first write", {"-i", "-c", "update.cfg", "-l", "run.log"}, 0, "1"},
        {"inventory, later write", {"-i", "-c", "update.cfg", "-l", "run.log"}, 0, "4"},
    };
    const std::string before = Flash();
    for (const LogCase &log : cases) {
        SCOPED_TRACE(log.What);
        ASSERT_TRUE(m_host.SetFault("file.run.log", log.FailingWrite));
        ProgramRun cut = Run(log.Arguments);
        EXPECT_EQ(7, cut.ExitCode) << cut.Out << cut.Err;
        EXPECT_NE(std::string::npos, cut.Out.find("Can't close log file.\n")) << cut.Out;
        const std::string text = m_work.Read("run.log");
        if (std::string(log.FailingWrite) == "1") {
            EXPECT_EQ("", text);
        } else {
            EXPECT_EQ(0u, text.find("Tarvo(R) Ethernet Romsmith Tool\n")) << text;
            EXPECT_EQ(std::string::npos, text.find("Tool execution completed")) << text;
        }

        ASSERT_TRUE(m_host.SetFault("file.run.log", "off"));
        ProgramRun whole = Run(log.Arguments);
        EXPECT_EQ(log.ExitCode, whole.ExitCode) << whole.Out << whole.Err;
        EXPECT_EQ(std::string::npos, whole.Out.find("Can't close log file.")) << whole.Out;
    }
    // The update of the first run was made: the device is up to date.
    EXPECT_FALSE(before == Flash());
    ExpectLines(Inventory(0), {"\tETrackId               : 80003A40\n"});
}

// A result file on a disk that fills up is not left behind half written or
// empty: the run ends with the result file's code and the file is gone.
TEST_F(FlashwrightOutcomes, ResultFileThatCannotBeWrittenWholeIsRemoved)
{
    for (const char *arguments : {"-i", "-u"}) {
        SCOPED_TRACE(arguments);
        ASSERT_TRUE(m_host.SetFault("file.result.xml", "1"));
        ProgramRun run = Run({arguments, "-c", "update.cfg", "-l", "run.log", "-o", "result.xml"});
        EXPECT_EQ(4, run.ExitCode) << run.Out << run.Err;
        EXPECT_FALSE(Present("result.xml"));
        ExpectLines(m_work.Read("run.log"), {"Error:   Can't close result file.\n"});
    }
    ASSERT_TRUE(m_host.SetFault("file.result.xml", "off"));
    ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "run.log", "-o", "result.xml"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    ExpectLines(m_work.Read("result.xml"), {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"});
}

// An NVM the firmware will not hand over is not an image fault: the run
// says it cannot reach the NVM, exits with the device-access code, and
// the flash is untouched.
TEST_F(FlashwrightOutcomes, NvmRefusedByItsOwnerIsNoIncorrectImage)
{
    const std::string before = Flash();
    ASSERT_TRUE(m_host.SetFault("nic0.nvm_owner", "refuse"));
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(8, run.ExitCode) << run.Out << run.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"Error:   Cannot access the device NVM - it is busy or owned by another agent.\n"});
    EXPECT_EQ(std::string::npos, log.find("Incorrect image")) << log;
    EXPECT_EQ(std::string::npos, log.find("Flash update started")) << log;
    EXPECT_TRUE(before == Flash());
}

} // namespace

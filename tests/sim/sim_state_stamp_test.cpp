// State files of the simulated host read again only when they changed: a
// file stamped when it was read is known unchanged by one stat once its
// times have settled, and every change made after that (in place with as
// many bytes, by a rename, a removal, a link put in its place, its times
// set back) is seen, by this process and by another one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sim_folder_watch.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
// Longer than the time a stamp's file times must lie behind it.
void LetTheTimesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

void WriteWhole(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Runs Change in a child process and waits for it: true when it exited 0.
bool InAnotherProcess(const std::function<bool()> &Change)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        _exit(Change() ? 0 : 1);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(SimFileStamp, AFreshFileProvesNothingASettledOneIsUnchangedUntilAnyChange)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string path = host.Directory() + "/state.txt";
    struct Row {
        const char *name;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"rewritten in place with as many bytes", [&] { WriteWhole(path, "value = 0x2\n"); }},
        {"rewritten in place by another process", [&] {
             ASSERT_TRUE(InAnotherProcess([&] {
                 WriteWhole(path, "value = 0x3\n");
                 return true;
             }));
         }},
        {"replaced by a rename", [&] { ASSERT_TRUE(SimWriteFile(path, "value = 0x4\n")); }},
        {"removed", [&] { ASSERT_EQ(0, unlink(path.c_str())); }},
        {"a symbolic link in its place",
         [&] {
             ASSERT_EQ(0, rename(path.c_str(), (path + ".old").c_str()));
             ASSERT_EQ(0, symlink((path + ".old").c_str(), path.c_str()));
         }},
        {"its times set back to what they were",
         [&] {
             struct stat before = {};
             ASSERT_EQ(0, stat(path.c_str(), &before));
             WriteWhole(path, "value = 0x5\n");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        unlink(path.c_str());
        unlink((path + ".old").c_str());
        WriteWhole(path, "value = 0x1\n");
        std::string content;
        SimFileStamp stamp;
        ASSERT_TRUE(SimReadFileStamped(path, &content, &stamp));
        EXPECT_EQ("value = 0x1\n", content);
        EXPECT_FALSE(stamp.settled) << "a file written a moment ago";
        EXPECT_FALSE(SimFileUnchanged(path, stamp));

        LetTheTimesSettle();
        ASSERT_TRUE(SimReadFileStamped(path, &content, &stamp));
        EXPECT_TRUE(stamp.settled);
        EXPECT_TRUE(SimFileUnchanged(path, stamp));
        row.change();
        EXPECT_FALSE(SimFileUnchanged(path, stamp));
    }
    std::string content;
    SimFileStamp stamp;
    EXPECT_FALSE(SimReadFileStamped(host.Directory() + "/missing.txt", &content, &stamp)) << "a missing file";
    EXPECT_FALSE(stamp.settled);
}

namespace {
const char kFw100Host[] = "[host]\nvirtual_clock = yes\n"
                          "[adapter port0]\nlocation = 0000:5e:00.1\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n";
} // namespace

// The firmware loads its state file at every command; what it loads is
// always what the file holds now, however it was changed.
TEST(SimFwStateFile, EveryLoadGivesWhatTheFileHoldsNowFreshOrSettled)
{
    struct Row {
        const char *name;
        // Writes pending_banks = Value to the state file of Device.
        std::function<bool(SimDevice *, uint32_t)> change;
    };
    const Row rows[] = {
        {"saved by the firmware of another process",
         [](SimDevice *device, uint32_t value) {
             (void)device; // the other process finds its own
             return InAnotherProcess([value] {
                 SimHostReload();
                 SimFw100 *firmware = SimFw100Of(SimDeviceOf(SimHostCurrent().adapters.at(0)));
                 if (firmware == nullptr) {
                     return false;
                 }
                 firmware->pendingBanks = value;
                 return SimFw100SaveState(firmware);
             });
         }},
        {"rewritten in place with as many bytes",
         [](SimDevice *device, uint32_t value) {
             char text[160];
             std::snprintf(text, sizeof text,
                           "erased_banks = 0x0\npending_banks = 0x%x\npreservation = 0x0\nreset_level = 0x0\n",
                           value);
             WriteWhole(SimFwStatePath(device, "firmware100.txt"), text);
             return true;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TempSimHost host(kFw100Host);
        ASSERT_TRUE(host.Ok()) << host.Error();
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        SimFw100 *firmware = SimFw100Of(device);
        ASSERT_NE(nullptr, firmware);
        firmware->pendingBanks = 1;
        ASSERT_TRUE(SimFw100SaveState(firmware));
        for (bool settled : {false, true}) {
            SCOPED_TRACE(settled ? "the file's times settled" : "the file written a moment ago");
            for (uint32_t value : {2u, 4u}) {
                SCOPED_TRACE(value);
                if (settled) {
                    LetTheTimesSettle();
                }
                SimFw100LoadState(firmware);
                const uint32_t before = firmware->pendingBanks;
                firmware->pendingBanks = 7; // a change of this process that was never saved
                SimFw100LoadState(firmware);
                EXPECT_EQ(before, firmware->pendingBanks) << "the file's value, not the unsaved one";
                ASSERT_TRUE(row.change(device, value));
                SimFw100LoadState(firmware);
                EXPECT_EQ(value, firmware->pendingBanks);
            }
        }
    }
}

// A state folder's watch: a file's generation stays while nothing touches
// it and changes with every change of the file or of a folder holding it,
// made by this process or another one.
TEST(SimFolderWatch, AFilesGenerationChangesWithEveryChangeOfItOrOfItsFolders)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string state = host.Directory() + "/state";
    const std::string folder = state + "/port0";
    const std::string path = folder + "/firmware.txt";
    struct Row {
        const char *name;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"rewritten in place with as many bytes", [&] { WriteWhole(path, "value = 0x2\n"); }},
        {"rewritten in place by another process", [&] {
             ASSERT_TRUE(InAnotherProcess([&] {
                 WriteWhole(path, "value = 0x3\n");
                 return true;
             }));
         }},
        {"replaced by a rename", [&] { ASSERT_TRUE(SimWriteFile(path, "value = 0x4\n")); }},
        {"removed", [&] { ASSERT_EQ(0, unlink(path.c_str())); }},
        {"its folder moved away and another one made in its place",
         [&] {
             ASSERT_EQ(0, rename(folder.c_str(), (state + "/moved").c_str()));
             ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
             WriteWhole(path, "value = 0x1\n");
         }},
        {"the folder above it moved away and another one made in its place",
         [&] {
             ASSERT_EQ(0, rename(state.c_str(), (host.Directory() + "/moved").c_str()));
             ASSERT_EQ(0, mkdir(state.c_str(), 0700));
             ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
             WriteWhole(path, "value = 0x1\n");
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RemoveTree(host.Directory() + "/moved");
        ASSERT_TRUE(SimMakeDirectories(folder));
        WriteWhole(path, "value = 0x1\n");
        uint64_t before = 0;
        uint64_t after = 0;
        ASSERT_TRUE(SimFileGeneration(folder, "firmware.txt", &before));
        ASSERT_TRUE(SimFileGeneration(folder, "firmware.txt", &after));
        EXPECT_EQ(before, after) << "nothing changed";
        WriteWhole(folder + "/other.txt", "x\n");
        ASSERT_TRUE(SimFileGeneration(folder, "firmware.txt", &after));
        EXPECT_EQ(before, after) << "another file of the folder changed";
        row.change();
        ASSERT_TRUE(SimFileGeneration(folder, "firmware.txt", &after));
        EXPECT_NE(before, after);
    }
    uint64_t generation = 0;
    EXPECT_FALSE(SimFileGeneration(state + "/absent", "firmware.txt", &generation)) << "a folder not there";
}

// The byte state files (the 100-gigabit shadow RAM among them): a file
// found missing, or read, once is not read again while its folder's watch
// shows it unchanged, and every change is seen at the next read.
TEST(SimFwStateFile, EveryByteReadGivesWhatTheFileHoldsNowOrThatItIsMissing)
{
    TempSimHost host(kFw100Host);
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    ASSERT_NE(nullptr, SimFw100Of(device));
    const std::string path = SimFwStatePath(device, "bytes.bin");
    ASSERT_TRUE(SimMakeDirectories(path.substr(0, path.rfind('/'))));
    std::vector<uint8_t> bytes = {9};
    EXPECT_FALSE(SimFwReadStateBytes(device, "bytes.bin", &bytes)) << "missing";
    EXPECT_FALSE(SimFwReadStateBytes(device, "bytes.bin", &bytes)) << "still missing";
    struct Row {
        const char *name;
        std::function<void()> change;
        const char *expected; // null: missing
    };
    const Row rows[] = {
        {"made by another process",
         [&] { ASSERT_TRUE(InAnotherProcess([&] { return SimWriteFile(path, "AB"); })); }, "AB"},
        {"rewritten in place with as many bytes", [&] { WriteWhole(path, "CD"); }, "CD"},
        {"written by this firmware", [&] { ASSERT_TRUE(SimFwWriteStateBytes(device, "bytes.bin", {'E', 'F'})); },
         "EF"},
        {"removed by another process", [&] { ASSERT_TRUE(InAnotherProcess([&] { return unlink(path.c_str()) == 0; })); },
         nullptr},
        {"made again in place", [&] { WriteWhole(path, "GHI"); }, "GHI"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        for (int read = 0; read < 2; read++) {
            SCOPED_TRACE(read == 0 ? "first read" : "read again");
            bytes.assign(1, 9);
            if (row.expected == nullptr) {
                EXPECT_FALSE(SimFwReadStateBytes(device, "bytes.bin", &bytes));
                continue;
            }
            ASSERT_TRUE(SimFwReadStateBytes(device, "bytes.bin", &bytes));
            EXPECT_EQ(std::string(row.expected), std::string(bytes.begin(), bytes.end()));
        }
    }
}

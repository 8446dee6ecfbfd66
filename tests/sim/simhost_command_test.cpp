// The simhost command run as a separate process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "olvi_devids.h"
#include "sim_host_fixture.h"

namespace {
// Starts the simhost program through a shell and judges it from outside: by its exit code, by the
// text it prints and by the files it leaves in a host directory. RunSimhost takes the arguments to
// the program and brings back a CommandRun, and ReadText then shows what host.ini holds. Each test
// has its own TempSimHost, either as the host to work on or just as a scratch folder for
// descriptions and new hosts. Steps within a test build on one another, since list and fault need
// a host that was made before.
struct CommandRun {
    // The exit code of the shell's command, or -1 when the pipe could not be opened or the shell
    // did not exit normally.
    int exitCode;
    std::string output;
};

// Runs simhost with arguments (already quoted for the shell); a run that
// still waits after a minute is stopped (exit code 124).
CommandRun RunSimhost(const std::string &arguments)
{
    // popen hands over standard output only, so without 2>&1 the usage and error texts that the
    // tests search for would be missing.
    std::string command = "timeout 60 " + std::string(KEP_TEST_SIMHOST) + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    CommandRun run{-1, ""};
    if (pipe == nullptr) {
        return run;
    }
    char buffer[512];
    size_t got = 0;
    // The pipe is emptied before pclose, which waits for the child: a child with more output than
    // the pipe holds would otherwise block. fread adds no terminating null, so got gives the
    // length to append.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    int status = pclose(pipe);
    // pclose returns a wait status, not an exit code: on Linux an exit with 1 arrives as 256 and
    // has to be decoded.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadText(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Two drivers that list tells apart, dorvn as native and net-tesk as legacy. The text has no
// [faults] section, so one found later was added by the fault command.
const char *const kTwoAdapters = "[host]\n"
                                 "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                                 "vmnic = vmnic0\n"
                                 "[adapter port1]\nlocation = 0000:5e:00.1\ndevice = 0x10fb\ndriver = net-tesk\n"
                                 "vmnic = vmnic7\n";
} // namespace

TEST(SimhostCommand, CreatesAndListsAHostFromADescription)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string description = scratch.Directory() + "/two.ini";
    std::ofstream(description) << kTwoAdapters;
    std::string directory = scratch.Directory() + "/made";
    CommandRun create = RunSimhost("create '" + directory + "' --description '" + description + "'");
    ASSERT_EQ(0, create.exitCode) << create.output;
    // create keeps the description byte for byte; it does not write it out anew from parsed
    // values.
    EXPECT_EQ(kTwoAdapters, ReadText(directory + "/host.ini"));
    CommandRun list = RunSimhost("list '" + directory + "'");
    EXPECT_EQ(0, list.exitCode);
    EXPECT_EQ("port0 0000:3b:00.0 8086:1572 dorvn vmnic0 native\n"
              "port1 0000:5e:00.1 8086:10fb net-tesk vmnic7 legacy\n",
              list.output);
    // The directory holds a host since the first create, so this one must fail even though its
    // arguments are well formed.
    CommandRun again = RunSimhost("create '" + directory + "'");
    EXPECT_EQ(1, again.exitCode);
    EXPECT_NE(std::string::npos, again.output.find("already holds a host")) << again.output;
}

TEST(SimhostCommand, CreatesTheBuiltInDefaultWithoutADescription)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string directory = scratch.Directory() + "/plain";
    ASSERT_EQ(0, RunSimhost("create '" + directory + "'").exitCode);
    EXPECT_NE(std::string::npos, ReadText(directory + "/host.ini").find("sysname = VMkernel"));
    EXPECT_EQ(0, RunSimhost("list '" + directory + "'").exitCode);
}

TEST(SimhostCommand, SetsFaultSwitches)
{
    TempSimHost host(kTwoAdapters);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string dir = "'" + host.Directory() + "' ";
    EXPECT_EQ(0, RunSimhost("fault " + dir + "port0.nvm_reconfiguring 3").exitCode);
    EXPECT_EQ(0, RunSimhost("fault " + dir + "driver.net-tesk unloaded").exitCode);
    // Both switches must stand in one section, in the order they were set; a second [faults]
    // header between them would break this match.
    EXPECT_NE(std::string::npos, ReadText(host.Directory() + "/host.ini")
                                     .find("[faults]\nport0.nvm_reconfiguring = 3\ndriver.net-tesk = unloaded\n"));
    CommandRun unknown = RunSimhost("fault " + dir + "port9.nvm_busy 1");
    EXPECT_EQ(1, unknown.exitCode);
    EXPECT_NE(std::string::npos, unknown.output.find("no adapter 'port9'")) << unknown.output;
    // port0 exists, so here it is the value that is refused, not the adapter name as above.
    EXPECT_EQ(1, RunSimhost("fault " + dir + "port0.nvm_busy never").exitCode);
}

TEST(SimhostCommand, ReportsUsageAndFailuresByExitCode)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    // Exit code 2 stands for a command line simhost cannot use, such as fault without a value, and
    // 1 for a well-formed command that fails, such as list on a missing directory. Only the former
    // prints the usage text.
    struct Case {
        std::string arguments;
        int exitCode;
    } cases[] = {
        {"", 2},
        {"create", 2},
        {"destroy /tmp/x", 2},
        {"list", 2},
        {"fault '" + scratch.Directory() + "' a.nvm_busy", 2},
        {"create '" + scratch.Directory() + "/x' --description", 2},
        {"list '" + scratch.Directory() + "/missing'", 1},
        {"create '" + scratch.Directory() + "/y' --description '" + scratch.Directory() + "/missing.ini'", 1},
    };
    for (const auto &c : cases) {
        CommandRun run = RunSimhost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << c.arguments << ": " << run.output;
        if (c.exitCode == 2) {
            EXPECT_NE(std::string::npos, run.output.find("usage: simhost")) << c.arguments;
        }
    }
    std::string bad = scratch.Directory() + "/bad.ini";
    std::ofstream(bad) << "[adapter x]\nlocation = nowhere\n";
    CommandRun run = RunSimhost("create '" + scratch.Directory() + "/z' --description '" + bad + "'");
    EXPECT_EQ(1, run.exitCode);
    // The bad line itself, not its section's header.
    EXPECT_NE(std::string::npos, run.output.find("line 2: [adapter x] has a bad value 'nowhere' for location"))
        << run.output;
}

TEST(SimhostCommand, DescriptionThatIsNotARegularFileIsRefusedAtOnce)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string fifo = scratch.Directory() + "/fifo.ini";
    // Opening a FIFO that has no writer blocks a plain reader. simhost would then be stopped by
    // the timeout and give 124 instead of 1.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string &description : {fifo, scratch.Directory()}) {
        SCOPED_TRACE(description);
        CommandRun run = RunSimhost("create '" + scratch.Directory() + "/h' --description '" + description + "'");
        EXPECT_EQ(1, run.exitCode) << run.output;
        // The message matters as much as the code: both rounds use the same target directory, and
        // "already holds a host" would also give 1.
        EXPECT_NE(std::string::npos, run.output.find("cannot read " + description)) << run.output;
    }
}

TEST(SimhostCommand, CreatesAHostInARelativeDirectoryWithoutASlash)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    // The cd happens in the child shell, so the test's own working directory stays as it was. The
    // name h has no parent part that could be split off at a slash.
    std::string command = "cd '" + scratch.Directory() + "' && " + KEP_TEST_SIMHOST + " create h 2>&1";
    ASSERT_EQ(0, system(command.c_str()));
    EXPECT_NE(std::string::npos, ReadText(scratch.Directory() + "/h/host.ini").find("sysname = VMkernel"));
    EXPECT_EQ(0, RunSimhost("list '" + scratch.Directory() + "/h'").exitCode);
}

TEST(SimhostCommand, CreatesAOneGigabitAdapterWithTheDescribedEeprom)
{
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    struct Case {
        const char *name;
        std::string adapter;
        int exitCode;
        const char *output;
    };
    // Gives the device line of the first table entry with this MAC type, so the cases need no
    // fixed device numbers. A type without an entry gives an empty string, and the description
    // then has no device line.
    auto device = [](uint32_t macType) {
        for (uint32_t i = 0; i < olvi_device_id_count; i++) {
            if (olvi_device_id_table[i].MacType == macType) {
                char line[32];
                std::snprintf(line, sizeof line, "device = 0x%04X\n", olvi_device_id_table[i].DeviceId);
                return std::string(line);
            }
        }
        return std::string();
    };
    const Case cases[] = {
        {"SPI part with a given MAC address",
         device(fumo_Q60) + "mac_address = 00:1b:21:12:34:56\neeprom_words = 1024\n", 0, ""},
        {"SPI part on the oldest MAC", device(fumo_Q17) + "eeprom = spi\n", 1, "has an EEPROM it cannot carry"},
        {"a size that is no power of two", device(fumo_Q60) + "eeprom_words = 1000\n", 1, "power of two"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string description = scratch.Directory() + "/g" + std::to_string(index) + ".ini";
        // The index moves on only here, after the description's name was built, so g0.ini belongs
        // to h0. Each case needs a new directory because create refuses one in use.
        const std::string directory = scratch.Directory() + "/h" + std::to_string(index++);
        std::ofstream(description) << "[host]\n[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndriver = xoln\n" +
                                          c.adapter;
        CommandRun create = RunSimhost("create '" + directory + "' --description '" + description + "'");
        EXPECT_EQ(c.exitCode, create.exitCode) << create.output;
        EXPECT_NE(std::string::npos, create.output.find(c.output)) << create.output;
        if (c.exitCode != 0) {
            continue;
        }
        std::ifstream nvm(directory + "/state/a0/nvm.bin", std::ios::binary);
        // The first case asks for 1024 words of two bytes, hence 2048 bytes. A shorter file would
        // set the stream's fail bit and stop the test at good().
        std::vector<unsigned char> bytes(2048);
        nvm.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(nvm.good());
        EXPECT_EQ((std::vector<unsigned char>{0x00, 0x1B, 0x21, 0x12, 0x34, 0x56}),
                  std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6));
        // Words are stored low byte first: the bytes 00 1B at the start count as 0x1B00. The 0x40
        // words from 0 to 0x3F, checksum word included, must add up to 0xBABA once carries above
        // 16 bits are dropped.
        unsigned sum = 0;
        for (int word = 0; word < 0x40; word++) {
            sum += bytes[2 * word] | bytes[2 * word + 1] << 8;
        }
        EXPECT_EQ(0xBABAu, sum & 0xFFFF);
        EXPECT_EQ(0, RunSimhost("fault '" + directory + "' a0.eeprom_silent high").exitCode);
        EXPECT_NE(std::string::npos, ReadText(directory + "/host.ini").find("[faults]\na0.eeprom_silent = high\n"));
        EXPECT_EQ(1, RunSimhost("fault '" + directory + "' a0.eeprom_silent sometimes").exitCode);
    }
}

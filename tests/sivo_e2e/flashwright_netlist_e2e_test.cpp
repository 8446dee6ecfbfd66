// flashwright with a configuration entry that names a netlist image, end to
// end on a simulated 100-gigabit adapter: simhost netlist100 builds the
// image (the adapter's netlist module with a chosen version) and the entry.
// The adapter runs netlist 4.1.7.2 (type 15) in its first netlist bank and
// holds 4.0.7.2 in the second. The inventory shows the adapter's version,
// the image's, and whether the image updates it; entries whose NETLIST TYPE
// or NETLIST VERSION do not fit the image are refused before anything is
// read from the adapter; the update writes the netlist alone, backs the old
// one up and the next inventory shows the new version.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kAdapterLine[] = "[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";

class NetlistRun : public SivoUpdateRun {
protected:
    // simhost netlist100 into "netlist.bin" of the work folder, with the
    // configuration entry "update.cfg".
    void MakeNetlist(const std::vector<std::string> &Options)
    {
        std::vector<std::string> arguments = {"netlist100", m_work.Path() + "/netlist.bin", "--host",
                                              m_host.Directory(), "--config", m_work.Path() + "/update.cfg"};
        arguments.insert(arguments.end(), Options.begin(), Options.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    // The entry with Edit applied.
    void EditEntry(void (*Edit)(std::string *Entry))
    {
        std::string entry = m_work.Read("update.cfg");
        Edit(&entry);
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary) << entry;
    }
};

// The image simhost writes is the adapter's netlist module, and the entry
// names it alone.
TEST_F(NetlistRun, SimhostWritesTheModuleAndTheEntry)
{
    MakeNetlist({"--netlist-minor", "2", "--entry-version", "4.2.7.2"});
    const std::string image = m_work.Read("netlist.bin");
    ASSERT_EQ(SIM_FW100_NETLIST_SIZE * 0x1000u, image.size());
    EXPECT_EQ(std::string("\x1B\x01", 2), image.substr(0, 2));  // the netlist's TLV header
    const std::string entry = m_work.Read("update.cfg");
    ExpectLines(entry, {"DEVICE: 1592\n", "NETLIST IMAGE: netlist.bin\n", "NETLIST TYPE: 15\n",
                        "NETLIST VERSION: 4.2.7.2\n"});
    EXPECT_EQ(std::string::npos, entry.find("NVM IMAGE")) << entry;
    EXPECT_EQ(std::string::npos, entry.find("EEPID")) << entry;

    // An image of the version the adapter runs is its first bank, byte for
    // byte.
    MakeNetlist({"--netlist-minor", "1"});
    const std::string flash = Flash();
    const uint32_t bank = (SIM_FW100_NETLIST_POINTER & 0x7FFFu) * 0x1000u;
    EXPECT_TRUE(m_work.Read("netlist.bin") == flash.substr(bank, SIM_FW100_NETLIST_SIZE * 0x1000u));
}

// What the inventory shows of the adapter's netlist and of the configured
// image, in the text inventory and the XML report.
TEST_F(NetlistRun, InventoryShowsBothVersionsAndTheAvailability)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> log;  // lines the inventory log holds
        const char *absent;            // a line it must not hold
        const char *xmlModule;
        bool headerless = false;  // the image file without its 4-byte TLV header
    } cases[] = {
        {"newer image",
         {"--netlist-minor", "2"},
         51,
         {"\tNetlist update         : Update Required\n", "\t  Netlist version      : 4.1.7\n",
          "\t  Customer version     : 2\n", "\tUpdate information\n", "\t  Netlist Version      : 4.2.7\n",
          "\t    Customer Version   : 2\n"},
         nullptr,
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"1\">\n"},
        {"newer image with its version in the entry",
         {"--netlist-minor", "3", "--entry-version", "4.3.7.2"},
         51,
         {"\tNetlist update         : Update Required\n", "\t  Netlist Version      : 4.3.7\n"},
         nullptr,
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"1\">\n"},
        {"the adapter's own netlist",
         {"--netlist-minor", "1", "--entry-version", "4.1.7.2"},
         0,
         {"\tNetlist update         : Update Not Available\n", "\t  Netlist version      : 4.1.7\n",
          "\tNetlist is up to date.\n"},
         "\tUpdate information\n",
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"0\">\n"},
        // Same version, other bytes (the security revision of its header):
        // the bank comparison finds the difference and the image is written.
        {"same version, other bytes",
         {"--netlist-minor", "1", "--srev", "2"},
         51,
         {"\tNetlist update is required.\n", "\tNetlist update         : Update Required\n",
          "\t  Netlist Version      : 4.1.7\n"},
         nullptr,
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"1\">\n"},
        // Without the TLV header the netlist starts at the file's start.
        {"newer image without its TLV header",
         {"--netlist-minor", "2"},
         51,
         {"\tNetlist update         : Update Required\n", "\t  Netlist Version      : 4.2.7\n"},
         nullptr,
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"1\">\n",
         true},
        {"older image",
         {"--netlist-minor", "0"},
         0,
         {"\tNetlist update         : Update Not Available\n", "\t  Netlist version      : 4.1.7\n"},
         "\tUpdate information\n",
         "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"0\">\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeNetlist(c.options);
        if (c.headerless) {
            const std::string image = m_work.Read("netlist.bin");
            std::ofstream(m_work.Path() + "/netlist.bin", std::ios::binary) << image.substr(4);
        }
        ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log", "-o", "inventory.xml"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
        const std::string log = m_work.Read("inventory.log");
        ExpectLines(log, {kAdapterLine, "\tNVM update             : No config file entry\n"});
        ExpectLines(log, c.log);
        if (c.absent != nullptr) {
            EXPECT_EQ(std::string::npos, log.find(c.absent)) << log;
        }
        ExpectLines(m_work.Read("inventory.xml"), {"<DeviceInventory lang=\"en\">\n", c.xmlModule});
    }
}

// NETLIST DOWNGRADE lets an older image through.
TEST_F(NetlistRun, DowngradeOffersAnOlderImage)
{
    MakeNetlist({"--netlist-minor", "0"});
    EditEntry([](std::string *Entry) { Entry->insert(Entry->find("END DEVICE"), "NETLIST DOWNGRADE: TRUE\n"); });
    ExpectLines(Inventory(51), {"\tNetlist update         : Update Required\n", "\t  Netlist Version      : 4.0.7\n"});
}

// Entries that do not fit their netlist image end the run with the
// configuration error (2) and its message, before any inventory.
TEST_F(NetlistRun, EntriesThatDoNotFitTheImageAreRefused)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        const char *message;
    } cases[] = {
        {"another type", {"--entry-type", "7"},
         "Config file Netlist Type doesn't match Netlist image version [config: 7, image: 15].\n"},
        {"another version", {"--netlist-minor", "2", "--entry-version", "4.2.7.3"},
         "Config file Netlist version doesn't match Netlist image version [config: 4.2.7.3, image: 4.2.7.2].\n"},
        {"another minor", {"--netlist-minor", "2", "--entry-version", "4.1.7.2"},
         "Config file Netlist version doesn't match Netlist image version [config: 4.1.7.2, image: 4.2.7.2].\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeNetlist(c.options);
        ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log", "-o", "inventory.xml"});
        EXPECT_EQ(2, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("inventory.log");
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
        EXPECT_EQ(std::string::npos, log.find("Netlist update         :")) << log;
    }
    // Without NETLIST TYPE.
    MakeNetlist({});
    EditEntry([](std::string *Entry) { Entry->erase(Entry->find("NETLIST TYPE: 15\n"), 17); });
    EXPECT_NE(std::string::npos, Inventory(2).find("Missing keyword NETLIST TYPE required by keyword NETLIST IMAGE.\n"));
}

// The update writes the netlist into the second bank and activates it; -b
// saves the adapter's netlist module first. The next inventory shows the
// new version and offers nothing more.
TEST_F(NetlistRun, UpdateWithBackupAndTheNextInventory)
{
    MakeNetlist({"--netlist-minor", "2"});
    const std::string before = Flash();
    const uint32_t first = (SIM_FW100_NETLIST_POINTER & 0x7FFFu) * 0x1000u;
    const uint32_t size = SIM_FW100_NETLIST_SIZE * 0x1000u;

    ProgramRun update = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    ExpectLines(m_work.Read("update.log"),
                {"\tBackup images created.\n", "\tNetlist update started.\n", "\tNetlist update successful.\n",
                 "  Updated from 4.1.7.2 to 4.2.7.2\n", "\tDevice update successful.\n", "Post update inventory\n"});
    ExpectLines(m_work.Read("update.xml"),
                {"<DeviceUpdate lang=\"en\">\n",
                 "\t\t<Module type=\"Netlist\" version=\"4.2.7.2\" previous_version=\"4.1.7.2\">\n",
                 "\t\t\t<Status result=\"Success\" id=\"0\">All operations completed successfully.</Status>\n",
                 "\t<RebootRequired> 0 </RebootRequired>\n"});
    // Only the NVM module's completion carries the reset level the firmware
    // needs: the netlist alone asks for no reset (it runs after the next one).
    EXPECT_EQ(std::string::npos, m_work.Read("update.log").find("required to complete the update process"));
    // The backup is the netlist module the adapter ran.
    const std::string backup = std::string(kMac) + "/" + kMac + "_netlist.bin";
    ASSERT_TRUE(m_work.Exists(backup));
    EXPECT_TRUE(m_work.Read(backup) == before.substr(first, size));
    // The image went into the second bank; the first is as it was, and the
    // NVM and option ROM are untouched.
    const std::string after = Flash();
    EXPECT_TRUE(after.substr(first + size, size) == m_work.Read("netlist.bin"));
    EXPECT_TRUE(after.substr(first, size) == before.substr(first, size));
    const uint32_t nvm = (SIM_FW100_NVM_POINTER & 0x7FFFu) * 0x1000u;
    EXPECT_TRUE(after.substr(nvm, first - nvm) == before.substr(nvm, first - nvm));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log", "-o", "after.xml"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {kAdapterLine, "\tNetlist update         : Update Not Available\n",
                                           "\t  Netlist version      : 4.2.7\n"});
    ExpectLines(m_work.Read("after.xml"), {"\t\t<Module type=\"Netlist\" version=\"4.2.7.2\" update=\"0\">\n"});
}

// A netlist file without its TLV header is written after the active bank's
// header and checked over the same bytes: the check afterwards compares the
// file with the bank behind that header and counts the header in the signed
// module's size, so the update succeeds and the next inventory shows the
// new netlist waiting for its reset, as with a file that has its header.
TEST_F(NetlistRun, ImageWithoutItsTlvHeaderIsWrittenAfterTheActiveHeader)
{
    MakeNetlist({"--netlist-minor", "2"});
    const std::string file = m_work.Read("netlist.bin").substr(4);
    std::ofstream(m_work.Path() + "/netlist.bin", std::ios::binary) << file;
    const std::string before = Flash();
    const uint32_t first = (SIM_FW100_NETLIST_POINTER & 0x7FFFu) * 0x1000u;
    const uint32_t size = SIM_FW100_NETLIST_SIZE * 0x1000u;

    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tNetlist update started.\n", "\tNetlist verification started.\n",
                      "\tNetlist verification finished.\n"});
    EXPECT_EQ(std::string::npos, log.find("size verification error")) << log;
    EXPECT_EQ(std::string::npos, log.find("\tNetlist update failed.\n")) << log;
    const std::string after = Flash();
    EXPECT_TRUE(after.substr(first + size, size) == before.substr(first, 4) + file);
    EXPECT_TRUE(after.substr(first, size) == before.substr(first, size));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "next.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    const std::string nextLog = m_work.Read("next.log");
    ExpectLines(nextLog, {"\tNetlist update         : Update Not Available\n", "\t  Netlist version      : 4.2.7\n"});
    EXPECT_EQ(std::string::npos, nextLog.find("size verification error")) << nextLog;
}

// A newer netlist while the last one written waits for the reset that
// activates it: the update skips it and changes nothing, and the check for
// the next run finds the netlist update still available.
TEST_F(NetlistRun, ANewerNetlistWaitsForTheReset)
{
    MakeNetlist({"--netlist-minor", "2"});
    ProgramRun first = Run({"-u", "-c", "update.cfg", "-l", "first.log"});
    ASSERT_EQ(0, first.ExitCode) << first.Out << first.Err;
    const std::string written = Flash();

    MakeNetlist({"--netlist-minor", "3"});
    ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
    options.SetVariables.push_back({"VUD_DEBUGLOG", "FFFFFFFF"});
    ProgramRun again =
        RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg", "-l", "again.log", "-o", "again.xml"}, options);
    EXPECT_EQ(0, again.ExitCode) << again.Out << again.Err;
    // The version printed here is major, minor, revision, build.
    ExpectLines(m_work.Read("again.log"),
                {"Pending Netlist update: 1\n", "\tNetlist: Pending reboot - skipping update.\n",
                 "Checking update availability for next tool run.\n",
                 "Netlist update is available: Device Version: 4.2.2.7, Image Version: 4.3.2.7\n",
                 "[0059:00:00] Update available for: Netlist \n", "\tNo Netlist update taken - skipping inventory.\n"});
    EXPECT_TRUE(written == Flash());
    ExpectLines(m_work.Read("again.xml"), {"\t\t<Module type=\"Netlist\" version=\"4.2.7.2\">\n",
                                           "\t<NextUpdateAvailable> 0 </NextUpdateAvailable>\n"});
}

}  // namespace

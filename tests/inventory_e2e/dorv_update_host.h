// What the 40-gigabit update runs share: a host of one simulated
// 40-gigabit adapter, the NVM image simhost image40 builds and the
// configuration entry naming it, the flash file before and after a run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dorv_nvm_reader.h"
#include "dorv_update_entry.h"
#include "dorv_update_words.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace {

const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n";
const char kAdapterLine[] = "[00:094:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n";
// The image the runs offer: the factory's structure, one NVM version and
// its ETrack ID newer.
const std::vector<std::string> kNewerImage = {"--structure", "0x4002", "--nvm-version", "0x6002"};
constexpr uint32_t kNewerETrack = 0x80003A40u;
// Writes of a whole update of the factory flash, as the write fault switches
// count them: the Shadow RAM image's commands first, then the module writes
// (4 KiB each).
constexpr uint32_t kShadowRamWrites = 22;
constexpr uint32_t kModuleWrites = 592;
constexpr uint32_t kUpdateWrites = kShadowRamWrites + kModuleWrites;

class DorvUpdateRun : public SimUpdateRun {
protected:
    // A host of the given description whose adapter has the PCI device ID
    // Device (as the configuration entry writes it).
    explicit DorvUpdateRun(const char *Host = kHost, const char *Device = "1572")
        : SimUpdateRun(Host), m_device(Device)
    {
    }

    // simhost image40 into the work folder and the configuration entry
    // "update.cfg" naming it with the ETrack ID it carries.
    void MakeImage(const std::vector<std::string> &Options, uint32_t ETrack)
    {
        std::string error;
        ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), ETrack, Options, "0000", &error, m_device)) << error;
    }
    std::string ImagePath() const { return m_work.Path() + "/dorv.bin"; }
    std::string Image() const { return ReadFile(ImagePath()); }

    // -u -b with "update.cfg" to the image of ETrack ID 80003A40 on the
    // adapter whose flash was Before (Old read from it): the log names the
    // backup and the update, the XML report the new and previous version,
    // and the backup file is the old flash byte for byte.
    void UpdateWithBackupAndExpect(const Nvm &Old, const std::string &Before)
    {
        ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
        ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
        ExpectLines(m_work.Read("update.log"),
                    {"\tCreating backup images in directory: " + Old.Lan() + ".\n", "\tBackup images created.\n",
                     "  Updated from " + Old.ETrack() + " to 80003A40\n"});
        ExpectLines(m_work.Read("update.xml"),
                    {"\t\t<Module type=\"NVM\" version=\"80003A40\" previous_version=\"" + Old.ETrack() + "\">\n"});
        EXPECT_TRUE(Before == m_work.Read(Old.Lan() + "/" + Old.Lan() + ".bin")) << "the backup is the old flash";
    }

    // -r -m Mac rolls the update from ETrack ID From back to To: the flash
    // is Before again, byte for byte.
    void RollBackAndExpect(const std::string &Mac, const std::string &From, const std::string &To,
                           const std::string &Before)
    {
        ProgramRun rollback = Run({"-r", "-m", Mac, "-l", "rollback.log"});
        EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err;
        ExpectLines(m_work.Read("rollback.log"), {"  Updated from " + From + " to " + To + "\n"});
        const std::string restored = Flash();
        EXPECT_TRUE(Before == restored) << "restored words differing:"
                                        << Hex(WordsNeitherImageNorKept(Before, Before, restored));
    }

    const char *m_device;
};

} // namespace

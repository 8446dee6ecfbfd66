// flashwright end to end on a simulated second-generation 40-gigabit adapter
// (0x37D0) with whole-image updates that change or keep a flat NVM: a flat
// image onto the factory's structured NVM (the transition to flat), a flat
// image onto a flat NVM, and the way back to a structured NVM through a flat
// bank whose firmware moves the flash; each run's next inventory shows the
// image's versions, and the NVM bytes show the structure and the adapter's
// own MAC addresses and PBA. A structured image that a flat NVM cannot take
// without the transition firmware is refused with the flash unchanged.
#include "dorv_update_host.h"

namespace {

const char kYthHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                        "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x37D0\ndriver = dorvn\n";
const char kYthAdapterLine[] = "[00:094:00:00]: 40 Gigabit Ethernet Controller Z37 (37D0)\n";
constexpr uint16_t kControlFlat = 0x1000;

struct Step {
    const char *name;
    std::vector<std::string> options; // simhost image40 options beyond the device and structure
    uint32_t etrack;
    const char *version; // the NVM version the next inventory shows
    bool flat;           // the NVM's structure after the run
};

class DorvImageTypeRun : public SimUpdateRun {
protected:
    DorvImageTypeRun() : SimUpdateRun(kYthHost) {}

    void MakeImage(std::vector<std::string> Options, uint32_t ETrack)
    {
        Options.insert(Options.begin(), {"--device", "0x37D0", "--structure", "0x1004"});
        std::string error;
        ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), ETrack, Options, "0000", &error, "37D0")) << error;
    }
    // Updates the adapter with the step's image; the NVM then carries the
    // image's versions and structure and the adapter's own fields.
    void Update(const Step &S, const Nvm &Factory)
    {
        SCOPED_TRACE(S.name);
        MakeImage(S.options, S.etrack);
        ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
        ExpectLines(m_work.Read("update.log"), {"\tFlash update successful.\n"});
        const Nvm now(Flash());
        EXPECT_EQ(S.flat, (now.Word(0) & kControlFlat) != 0);
        EXPECT_EQ(S.version, now.Version());
        char etrack[16];
        std::snprintf(etrack, sizeof etrack, "%08X", S.etrack);
        EXPECT_EQ(etrack, now.ETrack());
        EXPECT_EQ(Factory.Lan(), now.Lan());
        EXPECT_EQ(Factory.San(), now.San());
        EXPECT_EQ(Factory.Pba(), now.Pba());
        ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
        EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
        ExpectLines(m_work.Read("after.log"),
                    {kYthAdapterLine, "\tLAN MAC                : " + Factory.Lan() + "\n",
                     std::string("\tETrackId               : ") + etrack + "\n",
                     std::string("\tNVM Version            : ") + S.version + "(" + S.version + ")\n",
                     "\tNVM update             : Update Not Available\n"});
    }
};

const Step kToFlat = {"structured to flat", {"--flat", "--nvm-version", "0x6002"}, 0x80003A40u, "6.02", true};

TEST_F(DorvImageTypeRun, FlatImageMovesTheStructuredNvmToFlat)
{
    const Nvm factory(Flash());
    ASSERT_EQ(0, factory.Word(0) & kControlFlat);
    Update(kToFlat, factory);
}

// Flat onto flat, then a flat bank that brings the firmware of the way back,
// then the structured image that firmware takes.
TEST_F(DorvImageTypeRun, FlatNvmTakesFlatImagesAndGoesBackToStructured)
{
    const Nvm factory(Flash());
    const Step steps[] = {
        kToFlat,
        {"flat onto flat", {"--flat", "--nvm-version", "0x6003"}, 0x80003A41u, "6.03", true},
        {"flat bank with the firmware to structured",
         {"--flat", "--tfw-to-structured", "--nvm-version", "0x6004"},
         0x80003A42u,
         "6.04",
         true},
        {"flat to structured", {"--nvm-version", "0x6005"}, 0x80003A43u, "6.05", false},
    };
    for (const Step &step : steps) {
        Update(step, factory);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(DorvImageTypeRun, StructuredImageWithoutTheTransitionFirmwareLeavesTheFlatNvm)
{
    const Nvm factory(Flash());
    Update(kToFlat, factory);
    const std::string before = Flash();
    MakeImage({"--nvm-version", "0x6003"}, 0x80003A41u);
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, m_work.Read("update.log").find("Updated from")) << m_work.Read("update.log");
    EXPECT_TRUE(before == Flash());
}

} // namespace

// flashwright end to end on a simulated second-generation 40-gigabit adapter
// (0x37D0) with whole-image updates that change or keep a flat NVM: a flat
// image onto the factory's structured NVM (the transition to flat through
// the transition firmware the image carries), a flat image onto a flat NVM,
// and a flat bank whose firmware moves the flash back to structured. Each
// run is -u -b; the NVM bytes show the new structure and versions and the
// adapter's own MAC addresses and PBA, and the next inventory shows the new
// versions with nothing to update. A structured image that the flat NVM
// cannot take is refused with the flash unchanged.
#include <filesystem>

#include "dorv_update_host.h"

namespace {

const char kYthHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                        "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x37D0\ndriver = dorvn\n";
const char kYthAdapterLine[] = "[00:094:00:00]: 40 Gigabit Ethernet Controller Z37 (37D0)\n";
constexpr uint16_t kControlFlat = 0x1000;      // control word bit 12: a flat NVM
constexpr uint32_t kBankSwitchWord = 0x10;     // its bit 15: the bank's firmware moves the flash to structured
constexpr uint16_t kBankSwitchWanted = 0x8000;

struct Step {
    const char *name;
    std::vector<std::string> options; // simhost image40 options beyond the device and structure
    uint32_t etrack;
    const char *version;          // the NVM version the next inventory shows
    bool flat;                    // the NVM's structure after the run
    bool firmwareToStructured;    // the flat bank carries the firmware of the way back
};

const Step kToFlat = {"structured to flat", {"--flat", "--nvm-version", "0x6002"}, 0x80003A40u, "6.02", true, false};
const Step kFlatToFlat = {"flat onto flat", {"--flat", "--nvm-version", "0x6003"}, 0x80003A41u, "6.03", true, false};
const Step kFlatWithFirmwareToStructured = {"flat bank with the firmware to structured",
                                            {"--flat", "--tfw-to-structured", "--nvm-version", "0x6004"},
                                            0x80003A42u,
                                            "6.04",
                                            true,
                                            true};
// The bank's firmware rearranges the flat NVM and the structured image is
// written over it; a structured image after that is an ordinary update.
const Step kFlatToStructured = {"structured onto flat", {"--nvm-version", "0x6005"}, 0x80003A43u, "6.05", false, false};
const Step kStructuredOntoStructured = {
    "structured onto structured", {"--nvm-version", "0x6006"}, 0x80003A44u, "6.06", false, false};

std::string ETrackText(uint32_t ETrack)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", ETrack);
    return text;
}

class DorvImageTypeRun : public SimUpdateRun {
protected:
    DorvImageTypeRun() : SimUpdateRun(kYthHost) {}

    void MakeImage(std::vector<std::string> Options, uint32_t ETrack)
    {
        Options.insert(Options.begin(), {"--device", "0x37D0", "--structure", "0x1004"});
        std::string error;
        ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), ETrack, Options, "0000", &error, "37D0")) << error;
    }

    // Updates the adapter with the step's image (-u -b): the run names the
    // backup and the update, the NVM then carries the image's versions and
    // structure and the adapter's own fields (Factory read before the first
    // step), and the next inventory offers nothing more. The backup folder
    // is moved out of the way for the next step.
    void Update(const Step &S, const Nvm &Factory)
    {
        SCOPED_TRACE(S.name);
        const Nvm old(Flash());
        MakeImage(S.options, S.etrack);
        ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
        const std::string etrack = ETrackText(S.etrack);
        ExpectLines(m_work.Read("update.log"),
                    {"\tCreating backup images in directory: " + Factory.Lan() + ".\n", "\tBackup images created.\n",
                     "\tFlash update successful.\n", "  Updated from " + old.ETrack() + " to " + etrack + "\n"});
        const Nvm now(Flash());
        EXPECT_EQ(S.flat, (now.Word(0) & kControlFlat) != 0);
        EXPECT_EQ(S.firmwareToStructured, (now.Word(kBankSwitchWord) & kBankSwitchWanted) != 0);
        EXPECT_EQ(S.version, now.Version());
        EXPECT_EQ(etrack, now.ETrack());
        EXPECT_EQ(Factory.Lan(), now.Lan());
        EXPECT_EQ(Factory.San(), now.San());
        EXPECT_EQ(Factory.Pba(), now.Pba());
        ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
        EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err << m_work.Read("after.log");
        ExpectLines(m_work.Read("after.log"),
                    {kYthAdapterLine, "\tLAN MAC                : " + Factory.Lan() + "\n",
                     "\tSAN MAC                : " + Factory.San() + "\n", "\tETrackId               : " + etrack + "\n",
                     std::string("\tNVM Version            : ") + S.version + "(" + S.version + ")\n",
                     "\tPBA                    : " + Factory.Pba() + "\n",
                     "\tNVM update             : Update Not Available\n", "\t  checksum             : Valid\n"});
        std::filesystem::remove_all(m_work.Path() + "/" + Factory.Lan());
    }
};

// The factory's structured NVM takes a flat image: the transition firmware
// the image carries rearranges the flash, and the flat bank it writes runs
// no transition firmware afterwards.
TEST_F(DorvImageTypeRun, FlatImageMovesTheStructuredNvmToFlat)
{
    const Nvm factory(Flash());
    ASSERT_EQ(0, factory.Word(0) & kControlFlat);
    Update(kToFlat, factory);
}

// After the transition a flat NVM takes flat images, among them a bank that
// brings the firmware of the way back to structured.
TEST_F(DorvImageTypeRun, FlatNvmTakesFlatImages)
{
    const Nvm factory(Flash());
    for (const Step *step : {&kToFlat, &kFlatToFlat, &kFlatWithFirmwareToStructured}) {
        Update(*step, factory);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A flat NVM whose bank brings the firmware of the way back takes a
// structured image: the NVM is structured again with the adapter's own
// fields, and takes structured images from then on.
TEST_F(DorvImageTypeRun, StructuredImageMovesTheFlatNvmBackToStructured)
{
    const Nvm factory(Flash());
    for (const Step *step : {&kToFlat, &kFlatWithFirmwareToStructured, &kFlatToStructured, &kStructuredOntoStructured}) {
        Update(*step, factory);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A structured image for the flat NVM, whose bank brings no transition
// firmware, is refused as a bad image (23) before anything is written: its
// signed modules agree with the device's, but no firmware runs that could
// move the flash to structured, so the flash update fails and the flash is
// the same, byte for byte.
TEST_F(DorvImageTypeRun, StructuredImageOntoTheFlatNvmIsRefusedWithTheFlashUnchanged)
{
    const Nvm factory(Flash());
    Update(kToFlat, factory);
    if (HasFatalFailure()) {
        return;
    }
    const std::string before = Flash();
    MakeImage({"--nvm-version", "0x6003"}, 0x80003A41u);
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
    EXPECT_NE(std::string::npos, log.find("\tFlash update failed.\n")) << log;
    EXPECT_TRUE(before == Flash());
}

} // namespace

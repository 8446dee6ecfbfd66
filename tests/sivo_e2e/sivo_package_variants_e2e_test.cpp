// flashwright -u on a simulated 100-gigabit adapter with update packages
// that differ from what simhost builds only where the package format leaves
// a maker's tooling free: the order of the component records, a longer
// component bitmap, other descriptors and their order, long and empty
// strings, dates, flags and options set, unused bytes between or after the
// images, and images stored apart from the flash order. A package the tool
// takes updates, and the banks the adapter switched to hold the package's
// images; one it does not take is refused with its message before any write
// and the flash stays as it was, byte for byte.
//
// The tool takes the bytes after the package header as the adapter's whole
// flash image, in flash order (the option ROM and netlist components are
// slices of it): a package whose images do not start right after the header,
// lie apart or in another order, or are followed by more bytes than the
// flash holds, is refused, as is one of two device ID records.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "pldm_variant_package.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;
using pldmvariant::Package;

// Component identifiers of the package: the NVM, the option ROM, the netlist.
constexpr uint16_t kNvm = 6;

// The modules whose banks an update writes: pointer word value, sectors.
const std::pair<uint32_t, uint32_t> kModules[] = {{SIM_FW100_NVM_POINTER, SIM_FW100_NVM_SIZE},
                                                  {SIM_FW100_OROM_POINTER, SIM_FW100_OROM_SIZE},
                                                  {SIM_FW100_NETLIST_POINTER, SIM_FW100_NETLIST_SIZE}};

struct Variant {
    const char *name;
    std::function<void(Package *)> change;
    int exitCode;      // 0: the package updates
    const char *line;  // of the log, when refused
    // Applied to the built bytes (checksum damage), when set.
    std::function<void(std::string *)> after = nullptr;
};

void PrintTo(const Variant &V, std::ostream *Out) { *Out << V.name; }

const char kIncorrect[] = "Incorrect image sivo.bin.\n";
const char kNoBank[] = "No valid Shadow RAM bank found in image!\n";
const char kValidation[] = "Flash: Image validation failed for this device.\n";
const char kFlashFailed[] = "\tFlash update failed.\n";

// The packages the tool takes, then those it refuses.
std::vector<Variant> Variants()
{
    std::vector<Variant> list;
    for (const pldmvariant::Change &c : pldmvariant::LegalChanges()) {
        list.push_back({c.name, c.apply, 0, nullptr});
    }
    // The firmware takes the package whole: the tool keeps no copy of its
    // version string.
    list.push_back({"image set version string of 255 bytes",
                    [](Package *P) { P->records.at(0).version.assign(255, 's'); }, 0, nullptr});
    const Variant refused[] = {
        // The flash image is as large as the adapter's flash: more bytes make it
        // larger than any the adapter takes.
        {"4 KiB of 0xFF after the last image", [](Package *P) { P->trailer.assign(0x1000, '\xFF'); }, 23, kFlashFailed},
        {"16 zero bytes after the last image", [](Package *P) { P->trailer.assign(16, '\0'); }, 23, kFlashFailed},
        {"4 KiB of 0xFF between the header and the first image", [](Package *P) { P->gaps.at(0) = 0x1000; }, 19,
         kNoBank},
        {"zero bytes between the images",
         [](Package *P) {
             P->gapByte = '\0';
             std::fill(P->gaps.begin() + 1, P->gaps.end(), 16);
         },
         23, kValidation},
        {"images stored netlist first", [](Package *P) { P->imageOrder = {2, 0, 1}; }, 19, kNoBank},
        {"two device ID records", [](Package *P) { P->records.push_back(P->records.at(0)); }, 23, kIncorrect},
        {"no NVM component",
         [](Package *P) {
             P->components.erase(P->components.begin());
             P->imageOrder = {0, 1};
             P->gaps = {0, 0};
         },
         19, "No devices to update.\n"},
        {"header checksum one bit off", [](Package *) {}, 23, kIncorrect, pldmvariant::FlipHeaderChecksumBit},
    };
    list.insert(list.end(), std::begin(refused), std::end(refused));
    return list;
}

class SivoPackageVariant : public SivoUpdateRun, public ::testing::WithParamInterface<Variant> {};

TEST_P(SivoPackageVariant, UpdatesWhenLegalAndIsRefusedUntouchedOtherwise)
{
    const Variant &v = GetParam();
    MakeImage({});
    const std::string path = m_work.Path() + "/sivo.bin";
    const Package base = pldmvariant::Parse(ReadFile(path));
    ASSERT_EQ(3u, base.components.size());
    ASSERT_EQ(kNvm, base.components[0].identifier);
    std::string flashImage;
    for (const pldmvariant::Component &c : base.components) {
        flashImage += c.image;
    }
    Package variant = base;
    v.change(&variant);
    std::string bytes = pldmvariant::Build(variant);
    if (v.after) {
        v.after(&bytes);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const std::string before = Flash();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (v.exitCode != 0) {
        EXPECT_EQ(v.exitCode, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log + run.Out, {v.line});
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    // Each module's bank the adapter switched to holds the package's image.
    const std::string after = Flash();
    for (const auto &[pointer, sectors] : kModules) {
        SCOPED_TRACE(pointer);
        const uint32_t first = (pointer & 0x7FFFu) * 0x1000u;
        const uint32_t size = sectors * 0x1000u;
        ASSERT_LE(first + 2 * size, after.size());
        EXPECT_TRUE(after.substr(first + size, size) == flashImage.substr(first, size)) << "the new bank";
    }
    ExpectLines(Inventory(0), {"\tETrackId               : 8001B2C3\n", "\t  checksum             : Valid\n"});
}

INSTANTIATE_TEST_SUITE_P(Packages, SivoPackageVariant, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                             return "v" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace

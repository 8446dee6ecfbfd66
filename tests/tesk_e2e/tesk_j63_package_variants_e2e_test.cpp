// flashwright -u on a simulated J63 adapter with update packages that differ
// from what simhost image10 builds only where the package format leaves a
// maker's tooling free: component record order, bitmap length, descriptors,
// string lengths and types, dates, flags and options. Each updates, and the
// inactive banks then hold the package's flash while the running banks and
// the flash behind the modules stay as they were. A package of two device
// ID records, with a damaged header checksum or with an image set version
// string longer than the PFA keeps is named as an incorrect image and the
// flash stays as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "pldm_variant_package.h"
#include "tesk_j63_update_host.h"

namespace {

using namespace j63update;
using pldmvariant::Package;

struct J63Variant {
    const char *name;
    std::function<void(Package *)> change;
    bool updates;
    std::function<void(std::string *)> after = nullptr;  // applied to the built bytes
};

void PrintTo(const J63Variant &V, std::ostream *Out) { *Out << V.name; }

std::vector<J63Variant> Variants()
{
    std::vector<J63Variant> list;
    for (const pldmvariant::Change &c : pldmvariant::LegalChanges()) {
        list.push_back({c.name, c.apply, true});
    }
    // The tool writes the version string into the PFA's 32 bytes after the
    // banks: a longer one is refused before them.
    list.push_back({"image set version string of 33 bytes",
                    [](Package *P) { P->records.at(0).version.assign(33, 's'); }, false});
    list.push_back({"two device ID records", [](Package *P) { P->records.push_back(P->records.at(0)); }, false});
    list.push_back({"header checksum one bit off", [](Package *) {}, false, pldmvariant::FlipHeaderChecksumBit});
    return list;
}

class J63PackageVariant : public J63UpdateRun, public ::testing::WithParamInterface<J63Variant> {};

TEST_P(J63PackageVariant, UpdatesTheInactiveBanksOrIsRefusedUntouched)
{
    const J63Variant &v = GetParam();
    MakeImage({});
    const std::string path = m_work.Path() + "/j63.bin";
    const std::string asBuilt = m_work.Read("j63.bin");
    const Package base = pldmvariant::Parse(asBuilt);
    ASSERT_FALSE(base.components.empty());
    const std::string before = Flash();
    const std::string image = ImageFlash(before.size());
    ASSERT_EQ(before.size(), image.size());
    Package variant = base;
    v.change(&variant);
    std::string bytes = pldmvariant::Build(variant);
    if (v.after) {
        v.after(&bytes);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (!v.updates) {
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log, {"Incorrect image j63.bin.\n"});
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "  Updated from 80004C1D to 80005E2F\n",
                      "\tDevice update successful.\n"});
    const std::string after = Flash();
    ASSERT_EQ(before.size(), after.size());
    uint32_t end = 0;
    for (const ModuleBanks &module : Modules(before)) {
        SCOPED_TRACE(module.name);
        EXPECT_TRUE(before.substr(module.active, module.size) == after.substr(module.active, module.size))
            << "the running bank changed";
        const uint32_t first = std::min(module.active, module.inactive);
        EXPECT_TRUE(image.substr(first, module.size) == after.substr(module.inactive, module.size))
            << "the inactive bank does not hold the package's module";
        end = std::max(end, first + 2 * module.size);
    }
    EXPECT_TRUE(before.substr(end) == after.substr(end)) << "the flash behind the modules changed";
    ExpectLines(Inventory(0), {"\tETrackId               : 80005E2F\n", "\t  checksum             : Valid\n"});
}

INSTANTIATE_TEST_SUITE_P(Packages, J63PackageVariant, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<J63Variant> &info) {
                             return "v" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace

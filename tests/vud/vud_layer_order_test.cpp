// The update library's stages are layers: a file includes headers of its own
// stage and of the stages below it, never of one above. The order, lowest
// first: the helpers (common/), the firmware packages (pldm/), the device
// model (devicemodel/), the input files (inputfiles/), the image model
// (imagemodel/), the inventory (inventory/), the update loop (update/), the
// generic device operations (adapters/), the two-bank flows
// (double_bank_device/), each family's files (families/) and the family
// registry that names every family's row (registry/). Headers are included
// by bare names, so the stage of a header is the top folder it sits in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The stages, lowest first.
const std::vector<std::string> kStages = {
    "common", "pldm", "devicemodel", "inputfiles", "imagemodel", "inventory",
    "update", "adapters", "double_bank_device", "families", "registry",
};

fs::path LibraryRoot() { return fs::path(KEP_TEST_SOURCE_DIR) / "update_library"; }

int Rank(const std::string &Stage)
{
    auto at = std::find(kStages.begin(), kStages.end(), Stage);
    return at == kStages.end() ? -1 : static_cast<int>(at - kStages.begin());
}

bool IsSource(const fs::path &Path)
{
    const std::string ext = Path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".inc";
}

std::string StageOf(const fs::path &Relative) { return Relative.begin()->string(); }

// The family of a folder below families/ ("families/dorv" and its
// sub-folders: "dorv").
std::string FamilyOf(const std::string &Folder)
{
    fs::path folder(Folder);
    auto part = folder.begin();
    return ++part == folder.end() ? std::string() : part->string();
}

struct Include {
    std::string File;    // relative to the library
    std::string Header;  // the bare name
    std::string From, To;
    std::string FromFolder, ToFolder;  // the folders the two files sit in
};

// The name of a line '#include "name"' (spaces allowed around the '#').
bool IncludedName(const std::string &Line, std::string *Name)
{
    size_t at = Line.find_first_not_of(" \t");
    if (at == std::string::npos || Line[at] != '#') {
        return false;
    }
    at = Line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || Line.compare(at, 7, "include") != 0) {
        return false;
    }
    at = Line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || Line[at] != '"') {
        return false;
    }
    const size_t end = Line.find('"', at + 1);
    if (end == std::string::npos) {
        return false;
    }
    *Name = Line.substr(at + 1, end - at - 1);
    return true;
}

// Every include of one of the library's own headers by one of its files.
std::vector<Include> LibraryIncludes()
{
    std::map<std::string, fs::path> headers;
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(LibraryRoot())) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) {
            continue;
        }
        const fs::path relative = fs::relative(entry.path(), LibraryRoot());
        files.push_back(relative);
        if (entry.path().extension() != ".cpp") {
            headers[entry.path().filename().string()] = relative;
        }
    }
    std::vector<Include> found;
    for (const fs::path &relative : files) {
        std::ifstream in(LibraryRoot() / relative);
        std::string line;
        while (std::getline(in, line)) {
            std::string name;
            if (!IncludedName(line, &name)) {
                continue;
            }
            const std::string header = fs::path(name).filename().string();
            auto at = headers.find(header);
            if (at != headers.end()) {
                found.push_back({relative.generic_string(), header, StageOf(relative), StageOf(at->second),
                                 relative.parent_path().generic_string(), at->second.parent_path().generic_string()});
            }
        }
    }
    return found;
}

TEST(VudLayerOrder, EveryFolderOfTheLibraryHasItsPlace)
{
    ASSERT_TRUE(fs::is_directory(LibraryRoot()));
    for (const auto &entry : fs::directory_iterator(LibraryRoot())) {
        if (entry.is_directory()) {
            EXPECT_GE(Rank(entry.path().filename().string()), 0)
                << entry.path().filename() << " is a stage without a place in the layer order";
        }
    }
}

TEST(VudLayerOrder, NoIncludeGoesUp)
{
    const std::vector<Include> includes = LibraryIncludes();
    ASSERT_GT(includes.size(), 100u);
    for (const Include &each : includes) {
        if (Rank(each.To) > Rank(each.From)) {
            ADD_FAILURE() << each.File << " (" << each.From << ") includes " << each.Header << " of " << each.To
                          << ", a stage above it";
        }
    }
}

// Each family's files know no other family: what two families share is a
// generic stage's, and the registry alone names them all.
TEST(VudLayerOrder, NoFamilyIncludesAnotherFamilysHeader)
{
    for (const Include &each : LibraryIncludes()) {
        if (each.From == "families" && each.To == "families") {
            EXPECT_EQ(FamilyOf(each.FromFolder), FamilyOf(each.ToFolder))
                << each.File << " includes " << each.Header << " of " << each.ToFolder;
        }
    }
}

}  // namespace

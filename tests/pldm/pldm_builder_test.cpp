// The test-image builder: what does not fit a field of the package is
// refused instead of being cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pldm_samples.h"

namespace {

using namespace pldmsamples;

TEST(PldmBuilder, WhatOutgrowsItsFieldIsRefused)
{
    struct Case {
        const char *Name;
        void (*Change)(SimPldmPackage *Package);
    };
    const Case cases[] = {
        {"package version of 256 bytes", [](SimPldmPackage *p) { p->version = std::string(256, 'v'); }},
        {"record version of 256 bytes", [](SimPldmPackage *p) { p->records[0].version = std::string(256, 'v'); }},
        {"component version of 256 bytes",
         [](SimPldmPackage *p) { p->components[1].version = std::string(256, 'v'); }},
        {"record of 65536 bytes", [](SimPldmPackage *p) { p->records[0].packageData.resize(0xFFFF); }},
        {"256 device ID records", [](SimPldmPackage *p) { p->records.resize(256, p->records[0]); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SimPldmPackage package = SamplePackage();
        c.Change(&package);
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(SimBuildPldmPackage(package, &bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    }
    SimPldmPackage longest = SamplePackage();
    longest.version = std::string(255, 'v');
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(SimBuildPldmPackage(longest, &bytes, &error)) << error;
}

}  // namespace

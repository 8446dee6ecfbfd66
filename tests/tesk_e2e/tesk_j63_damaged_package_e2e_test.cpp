// flashwright -u on a simulated J63 adapter with update packages whose
// flash image is all there but whose Shadow RAM is damaged: a changed
// checksum word or a word it covers, and (the checksum kept right) a module
// pointer placing its module past the image's end or a bank larger than the
// image. Each is refused before any write, named as an incorrect image
// (exit 23), and the flash stays as it was, byte for byte; the whole package
// then still updates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damaged_shadow_ram.h"
#include "tesk_j63_update_host.h"

namespace {

using namespace j63update;

TEST_F(J63UpdateRun, PackagesWithADamagedShadowRamAreRefusedBeforeAnyWrite)
{
    MakeImage({});
    const std::string path = m_work.Path() + "/j63.bin";
    const std::string whole = m_work.Read("j63.bin");
    const std::string before = Flash();
    ASSERT_GT(whole.size(), before.size());
    const size_t start = whole.size() - before.size();
    ASSERT_EQ(0x40, static_cast<uint8_t>(whole[start]) & 0xC0) << "the image's first Shadow RAM bank is its valid one";
    damagedshadowram::ExpectEachRefused(
        damagedshadowram::Cases(start, before.size(),
                                [](const std::vector<uint16_t> &Words) {
                                    return SimFw10J63Checksum(Words.data(), static_cast<uint32_t>(Words.size()));
                                }),
        path, whole, "Incorrect image j63.bin.\n",
        [this] { return Run({"-u", "-c", "update.cfg", "-l", "update.log"}); },
        [this] { return m_work.Read("update.log"); }, [this] { return Flash(); });
    ExpectLines(m_work.Read("update.log"), {"  Updated from 80004C1D to 80005E2F\n"});
}

}  // namespace

// A J46 update whose image carries a module that is all erased bytes (here
// the PHY firmware's area): the module road erases the area and then writes
// it through the flash window byte by byte, writing each byte and reading
// it back, with the flash-write control bits of EEC set before each byte
// and cleared after it; as every byte already reads right, the loop walks
// the whole 256 KiB area. Each of those EEC writes must stay cheap in the
// emulator: the adapter's stored register file is written a bounded number
// of times in the whole run (it was rewritten at each of them, some half a
// million times, which made such a run take minutes), and the update still
// ends with the area erased as the image has it.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tesk_update_host.h"

namespace tesk_e2e {
namespace {

constexpr int kPhyModule = 1; // of the generation's module list
constexpr int kMostRegisterFileWrites = 64;

class J46ErasedModuleUpdate : public J46UpdateRun {};

// How many times a file named Name took its place in the watched folder
// (the emulator writes its state files under a temporary name and renames
// them); at least the queue's length when the queue overflowed. The watch
// takes creations too, which keep two renames apart in the queue: the
// kernel merges identical events that follow each other.
int RenamesOnto(int Watch, const char *Name)
{
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(Watch, buffer, sizeof buffer);
        if (got <= 0) {
            return count;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                return count + 16384;
            }
            if ((event->mask & IN_MOVED_TO) != 0 && event->len != 0 && std::strcmp(event->name, Name) == 0) {
                count++;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST_F(J46ErasedModuleUpdate, WritesTheAreaWithoutRewritingTheRegisterFileAtEachByte)
{
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image10", m_work.Path() + "/tesk.bin", "--host",
                                                    m_host.Directory(), "--config", m_work.Path() + "/update.cfg"});
    ASSERT_EQ(0, made.ExitCode) << made.Err;
    std::string image = m_work.Read("tesk.bin");
    const int64_t phy = FlashView(image, kJ46).ModuleOffset(kJ46.moduleWords[kPhyModule]);
    const uint32_t phyBytes = kJ46.fixedModuleBytes[kPhyModule];
    ASSERT_GT(phy, 0);
    ASSERT_LE(static_cast<uint64_t>(phy) + phyBytes, image.size());
    image.replace(static_cast<size_t>(phy), phyBytes, phyBytes, '\xFF');
    std::ofstream(m_work.Path() + "/tesk.bin", std::ios::binary | std::ios::trunc) << image;
    ASSERT_FALSE(FlashBytes().substr(static_cast<size_t>(phy), phyBytes) == std::string(phyBytes, '\xFF'));

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (m_host.Directory() + "/state/nic0").c_str(), IN_MOVED_TO | IN_CREATE), 0);
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const int writes = RenamesOnto(watch, "registers.txt");
    close(watch);

    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    EXPECT_TRUE(FlashBytes().substr(static_cast<size_t>(phy), phyBytes) == std::string(phyBytes, '\xFF'))
        << "the PHY area is not the image's";
    EXPECT_LE(writes, kMostRegisterFileWrites) << "the register file was rewritten " << writes << " times";
}

} // namespace
} // namespace tesk_e2e

// What the interrupted and concurrent update runs share: a host of one or
// two adapters of the test family holding an older NVM, the configured newer
// image, what each adapter must hold after a whole update, and the number of
// rounds a test runs. The test family verifies the whole image, the device's
// own bytes too, so both adapters carry the image's own bytes (and MAC
// address): a test that takes backups, which are kept by MAC address, runs
// on one adapter.
//
// The runs go through flashwright_test_family; a family whose whole update
// works on the simulated host can take its place by giving its own host
// description, images and expected contents here.
#pragma once

#include <cstdlib>
#include <string>

#include "../update_e2e/test_family_host.h"

namespace updateruns {

using testfamily::Nvm;

constexpr uint32_t kOldETrack = 0x80001000;
constexpr uint32_t kNewETrack = 0x80002000;
constexpr size_t kDeviceOwnBytes = 0x10;
const char kMac[] = "00A0C9000001";
const char kOneAdapter[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                           "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                           "subsystem = 0x0002\n";

// Rounds of a test: 100, or fewer when KEP_TEST_UPDATE_ROUNDS says so (for
// a quick local run; CI leaves it unset).
inline int Rounds()
{
    const char *text = std::getenv("KEP_TEST_UPDATE_ROUNDS");
    int rounds = text == nullptr ? 0 : std::atoi(text);
    return rounds > 0 ? rounds : 100;
}

class UpdateRunsHost : public testfamily::TestFamilyUpdate {
protected:
    explicit UpdateRunsHost(int Adapters) : TestFamilyUpdate(Adapters == 1 ? kOneAdapter : testfamily::kAdapters),
                                            m_adapters(Adapters) {}
    void SetUp() override
    {
        TestFamilyUpdate::SetUp();
        m_image = Nvm(kNewETrack, 'b');
        Configure(m_image);
        ResetDevices();
    }
    // Both adapters back at the older NVM, no backups left in the folder.
    void ResetDevices()
    {
        for (int adapter = 0; adapter < m_adapters; adapter++) {
            SetDevice(adapter, Old());
        }
        RemoveTree(m_work.Path() + "/" + kMac);
    }
    std::string Old() const { return Nvm(kOldETrack, 'a'); }
    const std::string &New() const { return m_image; }
    ProgramOptions Options() const { return FlashwrightOptions(m_work.Path(), false); }
    std::vector<std::string> UpdateArguments(const std::string &Log, bool Backup = false) const
    {
        std::vector<std::string> arguments = {"-u"};
        if (Backup) {
            arguments.push_back("-b");
        }
        for (const std::string &more : {std::string("-c"), std::string("update.cfg"), std::string("-l"), Log}) {
            arguments.push_back(more);
        }
        return arguments;
    }

    std::string m_image;
    int m_adapters;
};

}  // namespace updateruns

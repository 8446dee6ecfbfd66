// Keystroke recording and replay through a text file of one key a line.
// The file is the caller's: its name is used as given.
#include <cstdio>

#include "kepos_file.h"
#include "kepos_time.h"
#include "qelscreen_i.h"

namespace {

constexpr uint32_t kReplayPauseMilliseconds = 200;
constexpr uint32_t kPlainFlagWeight = 256;

FILE *g_KeyFile = nullptr;
bool g_Recording = false;
bool g_Replaying = false;

uint32_t OpenKeyFile(const char *Path, const char *Mode, bool *Mark)
{
    if (Path == nullptr) {
        return 1;
    }
    (void)QelStopKeyRecording();
    g_KeyFile = KepOpenFile(Path, Mode);
    if (g_KeyFile == nullptr) {
        return 1;
    }
    *Mark = true;
    return 0;
}

}  // namespace

uint32_t QelStartKeyRecording(const char *Path) { return OpenKeyFile(Path, "w", &g_Recording); }

uint32_t QelStartKeyReplay(const char *Path) { return OpenKeyFile(Path, "r", &g_Replaying); }

uint32_t QelStopKeyRecording(void)
{
    if (g_KeyFile != nullptr) {
        (void)KepCloseFile(g_KeyFile);
        g_KeyFile = nullptr;
    }
    g_Recording = false;
    g_Replaying = false;
    return 0;
}

bool _QelIsRecordingKeys(void) { return g_Recording; }

bool _QelIsReplayingKeys(void) { return g_Replaying; }

uint32_t _QelRecordKey(uint16_t Key)
{
    if (g_KeyFile == nullptr) {
        return 1;
    }
    std::fprintf(g_KeyFile, "%u\n", static_cast<unsigned>(Key));
    std::fflush(g_KeyFile);
    return 0;
}

KEP_STATUS _QelReplayKey(QEL_KEY *Key)
{
    if (Key == nullptr || g_KeyFile == nullptr) {
        return QEL_STATUS_NO_KEYSTROKE;
    }
    int value = 0;
    if (std::fscanf(g_KeyFile, "%d", &value) != 1) {
        (void)QelStopKeyRecording();
        return QEL_STATUS_NO_KEYSTROKE;
    }
    if (value <= 0) {
        return QEL_STATUS_NO_KEYSTROKE;
    }
    uint32_t code = static_cast<uint32_t>(value);
    *Key = {static_cast<uint8_t>(code % kPlainFlagWeight), static_cast<uint8_t>(code >= kPlainFlagWeight ? 1 : 0)};
    KepDelayMilliseconds(kReplayPauseMilliseconds);
    return KEP_SUCCESS;
}

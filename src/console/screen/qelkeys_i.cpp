// The key readers: hot keys run their handlers, F1 ends a recording, and a
// replay delivers recorded keys in place of typed ones.
#include "qelscreen_i.h"

#include "qelesxin_i.h"
#include "qelhotkey_i.h"

namespace {

bool IsF1(const QEL_KEY &Key) { return Key.Plain == 0 && Key.Code == QEL_KEY_F1; }

uint16_t RecordedCode(const QEL_KEY &Key) { return static_cast<uint16_t>(Key.Code + 256u * Key.Plain); }

// Runs the hot key's handler; false when the key is no hot key.
bool RunHotKey(const QEL_KEY &Key)
{
    QEL_HOT_KEY *entry = _QelFindHotKey(Key.Code);
    if (entry == nullptr) {
        return false;
    }
    if (entry->Handler != nullptr) {
        entry->Handler(entry->Context, _QelGetHotKeyTable(), entry, Key.Code);
    }
    return true;
}

}  // namespace

KEP_STATUS QelGetKey(QEL_KEY *Key)
{
    for (;;) {
        QEL_KEY key = {0, 0};
        if (_QelIsReplayingKeys()) {
            KEP_STATUS status = _QelReplayKey(&key);
            if (status != KEP_SUCCESS) {
                return status;
            }
        } else {
            (void)_QelOsWaitForKey(&key);
            if (_QelIsRecordingKeys()) {
                if (IsF1(key)) {
                    (void)QelStopKeyRecording();
                    if (Key != nullptr) {
                        *Key = key;
                    }
                    return KEP_SUCCESS;
                }
                (void)_QelRecordKey(RecordedCode(key));
            }
        }
        if (key.Plain != 0 || key.Code == 0 || !RunHotKey(key)) {
            if (Key != nullptr) {
                *Key = key;
            }
            return KEP_SUCCESS;
        }
    }
}

KEP_STATUS QelPollKey(QEL_KEY *Key)
{
    QEL_KEY key = {0, 0};
    KEP_STATUS status = _QelOsPollKey(&key);
    bool typed = status == KEP_SUCCESS;
    if (typed && IsF1(key) && (_QelIsRecordingKeys() || _QelIsReplayingKeys())) {
        (void)QelStopKeyRecording();
    } else if (_QelIsReplayingKeys()) {
        status = _QelReplayKey(&key);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else if (!typed) {
        if (Key != nullptr) {
            *Key = key;
        }
        return QEL_STATUS_NO_KEYSTROKE;
    }
    if (key.Plain == 0 && key.Code != 0) {
        (void)RunHotKey(key);
    }
    if (Key != nullptr) {
        *Key = key;
    }
    return KEP_SUCCESS;
}

/*
 * Wraps a test body in one console session: state left in the process is reset before the start,
 * and the body's result is kept until the console is closed and the interrupt hook is off.
 */
#include "console_child.h"

#include "pty_console.h"
#include "qelesxin_i.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {

int InConsole(bool Tall, const std::function<int()> &Body, bool Clear)
{
    QelResetLayerStateForTest();
    _QelResetHotKeysForTest();
    (void)QelStopKeyRecording();
    QelResetColorScheme();
    KEP_STATUS status = QelInitializeConsole(Tall);
    if (status != KEP_SUCCESS) {
        return 10;
    }
    int result = Body();
    (void)QelCloseConsole(Clear);
    QelInstallInterruptHook(false);
    return result;
}

QEL_KEY WaitKey()
{
    // Zeroed so that the report reads defined values whatever QelGetKey returns.
    QEL_KEY key = {0, 0};
    (void)QelGetKey(&key);
    Report("key %u %u", key.Code, key.Plain);
    return key;
}

}  // namespace textconsole

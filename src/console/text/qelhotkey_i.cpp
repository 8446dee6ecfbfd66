// The hot-key table and the reset-screen hook.
#include "qelhotkey_i.h"

#include "qelesxin_i.h"
#include "qelwindow_i.h"

namespace {

QEL_HOT_KEY g_HotKeys[QEL_HOT_KEY_SLOTS] = {};
QEL_RESET_SCREEN_HANDLER g_ResetHandler = nullptr;
void *g_ResetContext = nullptr;

}  // namespace

KEP_STATUS QelRegisterHotKey(uint32_t Key, QEL_HOT_KEY_HANDLER Handler, void *Context)
{
    for (QEL_HOT_KEY &entry : g_HotKeys) {
        if (entry.Key == Key || entry.Key == QEL_HOT_KEY_FREE) {
            entry = {Key, Handler, Context};
            return KEP_SUCCESS;
        }
    }
    return QEL_STATUS_OUT_OF_RANGE;
}

KEP_STATUS QelUnregisterHotKey(uint32_t Key)
{
    for (QEL_HOT_KEY &entry : g_HotKeys) {
        if (entry.Key == Key) {
            entry = {QEL_HOT_KEY_FREE, nullptr, nullptr};
            return KEP_SUCCESS;
        }
    }
    return QEL_STATUS_OUT_OF_RANGE;
}

QEL_HOT_KEY *_QelFindHotKey(uint32_t Key)
{
    for (QEL_HOT_KEY &entry : g_HotKeys) {
        if (entry.Key == Key) {
            return &entry;
        }
    }
    return nullptr;
}

QEL_HOT_KEY *_QelGetHotKeyTable(void) { return g_HotKeys; }

KEP_STATUS QelSetResetScreenHandler(QEL_RESET_SCREEN_HANDLER Handler, void *Context)
{
    g_ResetHandler = Handler;
    g_ResetContext = Context;
    return KEP_SUCCESS;
}

KEP_STATUS QelClearResetScreenHandler(void) { return QelSetResetScreenHandler(nullptr, nullptr); }

KEP_STATUS QelResetScreen(void)
{
    if (g_ResetHandler != nullptr) {
        g_ResetHandler(g_ResetContext);
    } else if (_QelOsIsFullScreen()) {
        QelDrawDesktop();
    } else {
        QelClearScreen();
    }
    return KEP_SUCCESS;
}

void _QelResetHotKeysForTest(void)
{
    for (QEL_HOT_KEY &entry : g_HotKeys) {
        entry = {QEL_HOT_KEY_FREE, nullptr, nullptr};
    }
    g_ResetHandler = nullptr;
    g_ResetContext = nullptr;
}

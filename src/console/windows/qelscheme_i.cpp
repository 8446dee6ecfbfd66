// Colour schemes: the built-in scheme and the current one, defaults,
// styles, setters and getters.
#include <cstring>

#include "kepos_memory.h"
#include "qelwindow_i.h"

namespace {

QEL_COLOR_SCHEME g_BuiltIn = {};
QEL_COLOR_SCHEME *g_Current = &g_BuiltIn;
bool g_BuiltInReady = false;

// The defaults; a field they do not name keeps its value.
void ApplyDefaults(QEL_COLOR_SCHEME *Scheme)
{
    Scheme->WindowBackground = QEL_COLOR_BLUE;
    Scheme->WindowForeground = QEL_COLOR_WHITE;
    Scheme->Frame = 1;
    Scheme->FrameBackground = QEL_COLOR_BLUE;
    Scheme->FrameForeground = QEL_COLOR_WHITE;
    Scheme->DesktopFrame = 0;
    Scheme->Shadow = 0;
    Scheme->Panel = 0;
    Scheme->FocusBackground = QEL_COLOR_GREY;
    Scheme->FocusForeground = QEL_COLOR_BLACK;
    Scheme->HotLetterForeground = QEL_COLOR_YELLOW;
    Scheme->HotLetterBackground = QEL_COLOR_BLUE;
}

QEL_COLOR_SCHEME *Current()
{
    if (!g_BuiltInReady) {
        ApplyDefaults(&g_BuiltIn);
        g_BuiltInReady = true;
    }
    return g_Current;
}

bool IsColor(uint32_t Color) { return Color <= QEL_COLOR_MAX; }

void SetIfColor(uint32_t *Field, uint32_t Color)
{
    if (IsColor(Color)) {
        *Field = Color;
    }
}

}  // namespace

KEP_STATUS QelInitColorScheme(QEL_COLOR_SCHEME *Scheme)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    ApplyDefaults(Scheme);
    return KEP_SUCCESS;
}

KEP_STATUS QelCreateColorScheme(QEL_COLOR_SCHEME **Scheme)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *scheme = static_cast<QEL_COLOR_SCHEME *>(KEP_ALLOCATE(sizeof(QEL_COLOR_SCHEME)));
    if (scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(scheme, 0, sizeof *scheme);
    ApplyDefaults(scheme);
    *Scheme = scheme;
    return KEP_SUCCESS;
}

void QelResetColorScheme(void)
{
    ApplyDefaults(&g_BuiltIn);
    g_BuiltInReady = true;
    g_Current = &g_BuiltIn;
}

KEP_STATUS QelFreeColorScheme(QEL_COLOR_SCHEME *Scheme)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Scheme == &g_BuiltIn) {
        return KEP_INVALID_PARAMETER;
    }
    if (g_Current == Scheme) {
        g_Current = &g_BuiltIn;
    }
    KEP_FREE(Scheme);
    return KEP_SUCCESS;
}

KEP_STATUS QelCopyDefaultColorScheme(QEL_COLOR_SCHEME *Out)
{
    if (Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)Current();
    *Out = g_BuiltIn;
    return KEP_SUCCESS;
}

KEP_STATUS QelSelectColorScheme(QEL_COLOR_SCHEME *Scheme)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)Current();
    if (Scheme->Panel == 0) {
        Scheme->PanelBackground = Scheme->WindowBackground;
        Scheme->PanelForeground = Scheme->WindowForeground;
    }
    g_Current = Scheme;
    (void)QelSetForegroundColor(Scheme->WindowForeground);
    (void)QelSetBackgroundColor(Scheme->WindowBackground);
    return KEP_SUCCESS;
}

QEL_COLOR_SCHEME *QelGetColorScheme(void) { return Current(); }

KEP_STATUS QelSetColorSchemeStyle(uint32_t Style)
{
    QelResetColorScheme();
    QEL_COLOR_SCHEME *scheme = Current();
    switch (Style) {
    case QEL_STYLE_DEFAULT_SHADOW:
        scheme->Shadow = 1;
        return KEP_SUCCESS;
    case QEL_STYLE_DEFAULT:
        scheme->Shadow = 0;
        return KEP_SUCCESS;
    case QEL_STYLE_CYAN:
        scheme->WindowBackground = QEL_COLOR_CYAN;
        scheme->WindowForeground = QEL_COLOR_WHITE;
        scheme->Frame = 1;
        scheme->FrameBackground = QEL_COLOR_CYAN;
        scheme->FrameForeground = QEL_COLOR_WHITE;
        scheme->FocusBackground = QEL_COLOR_BLACK;
        scheme->FocusForeground = QEL_COLOR_WHITE;
        scheme->HotLetterForeground = QEL_COLOR_BLACK;
        scheme->HotLetterBackground = QEL_COLOR_CYAN;
        scheme->Shadow = 1;
        return KEP_SUCCESS;
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS QelSetSchemeWindowColors(QEL_COLOR_SCHEME *Scheme, uint32_t Foreground, uint32_t Background)
{
    if (Scheme == nullptr || !IsColor(Foreground) || !IsColor(Background)) {
        return KEP_INVALID_PARAMETER;
    }
    Scheme->WindowForeground = Foreground;
    Scheme->WindowBackground = Background;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemeShadow(QEL_COLOR_SCHEME *Scheme, bool Flag)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Scheme->Shadow = Flag ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemePanel(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Flag) {
        SetIfColor(&Scheme->PanelForeground, Foreground);
        SetIfColor(&Scheme->PanelBackground, Background);
    } else {
        Scheme->PanelForeground = Scheme->WindowForeground;
        Scheme->PanelBackground = Scheme->WindowBackground;
    }
    Scheme->Panel = Flag ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemeDesktop(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Scheme->DesktopFrame = Flag ? 1 : 0;
    SetIfColor(&Scheme->DesktopFrameForeground, Foreground);
    SetIfColor(&Scheme->DesktopFrameBackground, Background);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemeFrame(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Scheme->Frame = Flag ? 1 : 0;
    SetIfColor(&Scheme->FrameForeground, Foreground);
    SetIfColor(&Scheme->FrameBackground, Background);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemeFocusColors(QEL_COLOR_SCHEME *Scheme, uint32_t Background, uint32_t Foreground)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    SetIfColor(&Scheme->FocusBackground, Background);
    SetIfColor(&Scheme->FocusForeground, Foreground);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSchemeHotKeyColors(QEL_COLOR_SCHEME *Scheme, uint32_t Background, uint32_t Foreground)
{
    if (Scheme == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Scheme->HotLetterBackground = IsColor(Background) ? Background : Scheme->FocusBackground;
    Scheme->HotLetterForeground = IsColor(Foreground) ? Foreground : Scheme->FocusForeground;
    return KEP_SUCCESS;
}

uint32_t QelGetSchemeWindowBackground(void) { return Current()->WindowBackground; }
uint32_t QelGetSchemeWindowForeground(void) { return Current()->WindowForeground; }
uint32_t QelGetSchemePanelForeground(void) { return Current()->PanelForeground; }
uint32_t QelGetSchemePanelBackground(void) { return Current()->PanelBackground; }
uint32_t QelGetSchemeDesktopForeground(void) { return Current()->DesktopFrameForeground; }
uint32_t QelGetSchemeDesktopBackground(void) { return Current()->DesktopFrameBackground; }
uint32_t QelGetSchemeFrameForeground(void) { return Current()->FrameForeground; }
uint32_t QelGetSchemeFrameBackground(void) { return Current()->FrameBackground; }
uint32_t QelGetSchemeFocusBackground(void) { return Current()->FocusBackground; }
uint32_t QelGetSchemeFocusForeground(void) { return Current()->FocusForeground; }
uint32_t QelGetSchemeHotLetterForeground(void) { return Current()->HotLetterForeground; }
uint32_t QelGetSchemeHotLetterBackground(void) { return Current()->HotLetterBackground; }

// Colour schemes and windows of the text console: the scheme record with
// its defaults, styles, setters and getters; the window record and its
// drawing (double frame, centred title, shadow, fill, inner panel); the
// desktop; word wrapping and printing a text into a window.
#pragma once

#include <cstdint>

#include "qelos_i.h"

// The highest colour; a scheme setter ignores a colour above it.
#define QEL_COLOR_MAX 15u
#define QEL_COLOR_WHITE 15u
#define QEL_COLOR_YELLOW 14u

// Styles of QelSetColorSchemeStyle.
#define QEL_STYLE_DEFAULT_SHADOW 0u
#define QEL_STYLE_DEFAULT 1u
#define QEL_STYLE_CYAN 2u

// Screen glyphs of the PC character set (QelPrint translates them).
#define QEL_GLYPH_TOP_LEFT 0xC9u
#define QEL_GLYPH_TOP_RIGHT 0xBBu
#define QEL_GLYPH_BOTTOM_LEFT 0xC8u
#define QEL_GLYPH_BOTTOM_RIGHT 0xBCu
#define QEL_GLYPH_HORIZONTAL 0xCDu
#define QEL_GLYPH_VERTICAL 0xBAu

// Room of one wrapped line.
#define QEL_WRAP_LINE_SIZE 81u
#define QEL_WRAP_MAX_WIDTH 80u
#define QEL_WRAP_DEFAULT_WIDTH 70u
// Rows a default wrap leaves free.
#define QEL_WRAP_DEFAULT_MARGIN_ROWS 10u

typedef struct {
    uint32_t WindowBackground;
    uint32_t WindowForeground;
    uint8_t Frame;
    uint8_t Spare0[3];
    uint32_t FrameBackground;
    uint32_t FrameForeground;
    uint8_t DesktopFrame;
    uint8_t Spare1[3];
    uint32_t DesktopFrameBackground;
    uint32_t DesktopFrameForeground;
    uint8_t Shadow;
    uint8_t Panel;
    uint8_t Spare2[2];
    uint32_t PanelBackground;
    uint32_t PanelForeground;
    uint32_t FocusBackground;
    uint32_t FocusForeground;
    uint32_t HotLetterForeground;
    uint32_t HotLetterBackground;
} QEL_COLOR_SCHEME;

// Frame colours: background, foreground.
#define QEL_FRAME_BACKGROUND 0u
#define QEL_FRAME_FOREGROUND 1u

typedef struct {
    uint8_t Top;
    uint8_t Left;
    uint8_t Bottom;  // inclusive
    uint8_t Right;   // inclusive
    uint8_t UseScheme;
    uint8_t Fill;
    uint32_t FillColor;
    uint8_t Shadow;
    const char *Title;        // may be null
    const uint32_t *Frame;    // background, foreground; null = no frame
    const uint32_t *Panel;    // background; null = no panel
} QEL_WINDOW;

// ---- Windows ------------------------------------------------------------------

// QelDrawWindow's answer when its work lines cannot be allocated.
#define QEL_WINDOW_NO_MEMORY 3u

[[nodiscard]] KEP_STATUS QelDrawWindow(const QEL_WINDOW *Window);
void QelDrawDesktop(void);
[[nodiscard]] KEP_STATUS QelRedrawScreen(void);
KEP_STATUS QelPrintInWindow(QEL_WINDOW *Window, const char *Format, ...) __attribute__((format(printf, 2, 3)));
// The process-wide saved screen image that the boxes put back (50 x 80).
QEL_SCREEN_CELL *_QelSavedScreenImage(void);

// Wraps Text into at most Most lines of at most Width characters.
void _QelWrapText(const char *Text, char (*Lines)[QEL_WRAP_LINE_SIZE], uint8_t *Count, uint8_t *Longest,
                  uint32_t Most, uint32_t Width);
// At most rows - 10 lines of 70 characters.
void _QelWrapTextDefault(const char *Text, char (*Lines)[QEL_WRAP_LINE_SIZE], uint8_t *Count, uint8_t *Longest);

// ---- Colour schemes -----------------------------------------------------------

[[nodiscard]] KEP_STATUS QelInitColorScheme(QEL_COLOR_SCHEME *Scheme);
[[nodiscard]] KEP_STATUS QelCreateColorScheme(QEL_COLOR_SCHEME **Scheme);
void QelResetColorScheme(void);
KEP_STATUS QelFreeColorScheme(QEL_COLOR_SCHEME *Scheme);
[[nodiscard]] KEP_STATUS QelCopyDefaultColorScheme(QEL_COLOR_SCHEME *Out);
[[nodiscard]] KEP_STATUS QelSelectColorScheme(QEL_COLOR_SCHEME *Scheme);
QEL_COLOR_SCHEME *QelGetColorScheme(void);
[[nodiscard]] KEP_STATUS QelSetColorSchemeStyle(uint32_t Style);

KEP_STATUS QelSetSchemeWindowColors(QEL_COLOR_SCHEME *Scheme, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSchemeShadow(QEL_COLOR_SCHEME *Scheme, bool Flag);
KEP_STATUS QelSetSchemePanel(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSchemeDesktop(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSchemeFrame(QEL_COLOR_SCHEME *Scheme, bool Flag, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSchemeFocusColors(QEL_COLOR_SCHEME *Scheme, uint32_t Background, uint32_t Foreground);
KEP_STATUS QelSetSchemeHotKeyColors(QEL_COLOR_SCHEME *Scheme, uint32_t Background, uint32_t Foreground);

uint32_t QelGetSchemeWindowBackground(void);
uint32_t QelGetSchemeWindowForeground(void);
uint32_t QelGetSchemePanelForeground(void);
uint32_t QelGetSchemePanelBackground(void);
uint32_t QelGetSchemeDesktopForeground(void);
uint32_t QelGetSchemeDesktopBackground(void);
uint32_t QelGetSchemeFrameForeground(void);
uint32_t QelGetSchemeFrameBackground(void);
uint32_t QelGetSchemeFocusBackground(void);
uint32_t QelGetSchemeFocusForeground(void);
uint32_t QelGetSchemeHotLetterForeground(void);
uint32_t QelGetSchemeHotLetterBackground(void);

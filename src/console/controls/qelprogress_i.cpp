// The progress bar (a bar with its percentage, in a window for styles 3-6)
// and the spinner.
#include <cstdio>
#include <cstring>

#include "qelcontrol_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kFullPercent = 100;
// Styles below this draw a bare bar without a window.
constexpr uint32_t kFirstFramedStyle = 3;
// One turn of the spinner, in the order shown; the count follows from the array, so phases can be
// added here alone.
constexpr char kSpinnerPhases[] = {'\\', '|', '/', '-'};
constexpr uint32_t kSpinnerPhaseCount = sizeof kSpinnerPhases;

// How each style frames the bar: the columns the frame takes from the
// width, a shadow, a panel.
struct ProgressStyle {
    uint32_t Inset;
    bool Shadow;
    bool Panel;
};
// Indexed by style, so the order matters. The inset is the total taken from the width on both
// sides, including a column more when there is a shadow.
const ProgressStyle kStyles[QEL_PROGRESS_STYLE_MAX + 1] = {
    {0, false, false}, {0, false, false}, {0, false, false}, {2, false, false},
    {3, true, false},  {4, false, true},  {5, true, true},
};

uint32_t Style(const QEL_CONTROL *Control)
{
    // A style beyond the table is treated as the last one, which keeps the index within kStyles.
    return Control->FrameStyle > QEL_PROGRESS_STYLE_MAX ? QEL_PROGRESS_STYLE_MAX : Control->FrameStyle;
}

// The bar's row, first column and inner width.
void BarPlace(const QEL_CONTROL *Control, uint32_t *Row, uint32_t *Column, uint32_t *Inner)
{
    uint32_t style = Style(Control);
    // For a width of 78, style 3 gives an inner width of 76 starting one column in, and style 5
    // gives 74 starting two columns in, because the panel adds an edge of its own.
    uint32_t inset = kStyles[style].Inset;
    uint32_t offset = style < kFirstFramedStyle ? 0 : (kStyles[style].Panel ? 2 : 1);
    *Row = Control->Row + offset;
    *Column = Control->Column + offset;
    *Inner = Control->Width > inset ? Control->Width - inset : 0;
    // Keeps the bar on the screen, and with it the inner width within the line buffers of the
    // drawing code.
    if (*Column + *Inner > QEL_SCREEN_COLUMNS) {
        *Inner = *Column < QEL_SCREEN_COLUMNS ? QEL_SCREEN_COLUMNS - *Column : 0;
    }
}

}  // namespace

// Draws the bar alone, without its window, so a new percentage can be shown without redrawing the
// frame. The percentage is taken from Id.
uint32_t _QelDrawProgressValue(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    uint32_t row = 0;
    uint32_t column = 0;
    uint32_t inner = 0;
    BarPlace(Control, &row, &column, &inner);
    uint32_t percent = Control->Id > kFullPercent ? kFullPercent : Control->Id;
    // Rounds down: 50 percent of 76 columns fills 38, while 1 percent fills none. Values over 100
    // were cut before, so filled cannot exceed inner.
    uint32_t filled = percent * inner / kFullPercent;
    char bar[QEL_SCREEN_COLUMNS + 1];
    std::memset(bar, ' ', inner);
    bar[inner] = '\0';
    char digits[8];
    int count = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(percent));
    // The number is centred on the whole bar and dropped if the bar is too narrow. At 50 percent
    // of 76 columns its digits stand at 37 and 38, so the first falls in the filled part and the
    // second in the rest.
    if (count > 0 && static_cast<uint32_t>(count) <= inner) {
        std::memcpy(bar + (inner - static_cast<uint32_t>(count)) / 2, digits, static_cast<size_t>(count));
    }
    uint32_t foreground = QelGetForegroundColor();
    uint32_t background = QelGetBackgroundColor();
    char part[QEL_SCREEN_COLUMNS + 1];
    // The line is printed in two pieces because each needs its own colours; the number may be
    // split between them.
    std::memcpy(part, bar, filled);
    part[filled] = '\0';
    (void)QelSetForegroundColor(Control->FocusForeground);
    (void)QelSetBackgroundColor(Control->FocusBackground);
    if (filled > 0) {
        (void)QelPrintAt(row, column, "%s", part);
    }
    (void)QelSetForegroundColor(Control->NormalForeground);
    (void)QelSetBackgroundColor(Control->NormalBackground);
    // At 100 percent nothing is left over, and printing would start one column past the bar.
    if (filled < inner) {
        (void)QelPrintAt(row, column + filled, "%s", bar + filled);
    }
    (void)QelSetForegroundColor(foreground);
    (void)QelSetBackgroundColor(background);
    return 0;
}

// Draws the window first, since its fill would cover the bar, and then the bar on top.
uint32_t _QelDrawProgressBar(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    uint32_t style = Style(Control);
    if (style >= kFirstFramedStyle) {
        const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
        // The frame takes the control's focus colours unless the control follows the scheme.
        uint32_t frame[2] = {Control->FocusBackground, Control->FocusForeground};
        if (Control->UseScheme != 0) {
            frame[QEL_FRAME_BACKGROUND] = scheme->FrameBackground;
            frame[QEL_FRAME_FOREGROUND] = scheme->FrameForeground;
        }
        uint32_t panel = Control->NormalBackground;
        QEL_WINDOW window = {};
        window.Top = Control->Row;
        window.Left = Control->Column;
        uint32_t right = Control->Column + Control->Width - 1u;
        // The style number is also the window's height: style 3 at row 10 covers rows 10 to 12,
        // with the bar in row 11.
        uint32_t bottom = Control->Row + style - 1u;
        // The window stores its edges in bytes, so a larger value is held at 255 instead of
        // wrapping to a small one.
        window.Right = static_cast<uint8_t>(right > UINT8_MAX ? UINT8_MAX : right);
        window.Bottom = static_cast<uint8_t>(bottom > UINT8_MAX ? UINT8_MAX : bottom);
        window.Fill = 1;
        window.FillColor = Control->NormalBackground;
        window.Shadow = kStyles[style].Shadow ? 1 : 0;
        // Frame and Panel point to local variables, so the window record is good only for the draw
        // call below.
        window.Frame = frame;
        window.Panel = kStyles[style].Panel ? &panel : nullptr;
        (void)QelDrawWindow(&window);
    }
    return _QelDrawProgressValue(Control);
}

// Every draw is one step of the animation, so redrawing for another reason moves it on too.
uint32_t _QelDrawSpinner(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    Control->Phase++;
    uint32_t width = Control->Width == 0 ? 1 : Control->Width;
    if (width >= QEL_CONTROL_TEXT_SIZE) {
        width = QEL_CONTROL_TEXT_SIZE - 1;
    }
    // A one-column spinner turns: phases 1 to 4 show the four characters in order and phase 5
    // starts again with the first.
    if (width == 1) {
        Control->Text[0] = kSpinnerPhases[(Control->Phase - 1) % kSpinnerPhaseCount];
        Control->Text[1] = '\0';
    } else {
        // A wider spinner shows a growing row of dots: with width 3 successive draws show 1, 2, 3
        // and then 0 dots. The blanks after them wipe the dots of the draw before.
        uint32_t dots = Control->Phase % (width + 1);
        std::memset(Control->Text, '.', dots);
        std::memset(Control->Text + dots, ' ', width - dots);
        Control->Text[width] = '\0';
    }
    _QelPrintControlText(Control, Control->NormalForeground, Control->NormalBackground);
    return 0;
}

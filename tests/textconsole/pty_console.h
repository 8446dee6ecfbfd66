// A text-console run on a real pseudo-terminal: the console code runs in a
// child process whose terminal is the slave side; the test types on the
// master side, and everything the child writes goes through libvterm, an
// independent terminal emulator, so that tests look at the screen a user
// would see (cells, colours, cursor). Every wait has a time-out, and a child
// still running at the end is killed, so a hung console fails its test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>

struct VTerm;
struct VTermScreen;

namespace textconsole {

// Terminal colours as libvterm reports them: ANSI palette indexes, or
// kDefaultColor when nothing was set.
constexpr int kDefaultColor = -1;

struct Cell {
    char32_t Character = 0;
    int Foreground = kDefaultColor;  // ANSI index 0-7
    int Background = kDefaultColor;
    bool Bold = false;  // the bright half of the PC colours
};

// The ANSI index a PC text-mode colour (0-7) is sent as.
int AnsiIndex(uint32_t PcColor);

// The DEC line-drawing characters libvterm shows for the frame glyphs.
constexpr char32_t kTopLeft = U'\u250C';
constexpr char32_t kTopRight = U'\u2510';
constexpr char32_t kBottomLeft = U'\u2514';
constexpr char32_t kBottomRight = U'\u2518';
constexpr char32_t kHorizontal = U'\u2500';
constexpr char32_t kVertical = U'\u2502';

// What the child sends back besides the screen (Report, one line each).
void Report(const char *Format, ...) __attribute__((format(printf, 1, 2)));

class PtyConsole {
public:
    // A terminal of Rows x Columns; TERM in the child is Term.
    PtyConsole(int Rows, int Columns, const char *Term = "xterm");
    ~PtyConsole();
    PtyConsole(const PtyConsole &) = delete;
    PtyConsole &operator=(const PtyConsole &) = delete;

    // Starts the child; its exit code is the scenario's result.
    bool Start(const std::function<int()> &Scenario);
    // Writes the bytes of one key and waits until the child has read them.
    bool Type(const std::string &Bytes);
    // Reads the terminal until Condition holds; false after the time-out.
    bool WaitUntil(const std::function<bool()> &Condition, int Milliseconds = 10000);
    bool WaitForText(int Row, int Column, const std::string &Text, int Milliseconds = 10000);
    // Waits for the child's end (killing it after the time-out); its exit
    // code, or -1 when it had to be killed or died of a signal.
    int Finish(int Milliseconds = 20000);

    Cell At(int Row, int Column) const;
    // The characters of a row from Column on, Count of them (ASCII; any
    // other character as '?').
    std::string Text(int Row, int Column, int Count) const;
    // True when some row shows the text.
    bool Shows(const std::string &Expected) const;
    void Cursor(int *Row, int *Column) const;
    bool CursorVisible() const { return CursorShown; }
    // The terminal settings of the slave as the parent sees them.
    struct termios SlaveSettings() const;
    const struct termios &SettingsBefore() const { return Before; }
    // The lines the child reported.
    const std::string &Reports() const { return ReportText; }
    pid_t Child() const { return ChildPid; }
    // Everything the child wrote, unparsed.
    const std::string &Output() const { return Raw; }

private:
    void Pump(int Milliseconds);
    static int OnTermProp(int Prop, void *Value, void *User);

    int Rows;
    int Columns;
    std::string Term;
    int Master = -1;
    int Slave = -1;
    int ReportRead = -1;
    pid_t ChildPid = -1;
    bool Exited = false;
    int ExitStatus = 0;
    VTerm *Vt = nullptr;
    VTermScreen *Screen = nullptr;
    bool CursorShown = true;
    struct termios Before = {};
    std::string ReportText;
    std::string Raw;
};

// Key byte sequences as a terminal sends them.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kTab = "\t";
inline const std::string kBackspace = "\x7f";
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kPageUp = "\x1b[5~";
inline const std::string kPageDown = "\x1b[6~";
inline const std::string kF1 = "\x1bOP";
inline const std::string kF2 = "\x1bOQ";
inline const std::string kF8 = "\x1b[19~";
inline const std::string kCtrlC = "\x03";
}  // namespace keys

}  // namespace textconsole

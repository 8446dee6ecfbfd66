// The pseudo-terminal run of a console scenario, read through libvterm.
#include "pty_console.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace textconsole {

namespace {

// Set only in the child, after the fork. In the test process it stays -1, so a Report made there
// writes nothing.
int g_ReportWrite = -1;

using Clock = std::chrono::steady_clock;

int ElapsedMilliseconds(Clock::time_point Start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count());
}

}  // namespace

int AnsiIndex(uint32_t PcColor)
{
    // The table swaps bits 0 and 2 of the colour: 1 becomes 4, 3 becomes 6, while 0, 2, 5 and 7
    // stay. The remainder drops bit 3, so 14 gives 3 just as 6 does.
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[PcColor % 8];
}

void Report(const char *Format, ...)
{
    char line[2048];
    va_list arguments;
    va_start(arguments, Format);
    int length = std::vsnprintf(line, sizeof line - 1, Format, arguments);
    va_end(arguments);
    if (length < 0) {
        return;
    }
    // For a text that was cut, length is the uncut size and no index into line. strlen gives what
    // is there, at most 2046 characters, which leaves room for the newline.
    size_t size = std::strlen(line);
    line[size++] = '\n';
    if (g_ReportWrite >= 0) {
        ssize_t written = write(g_ReportWrite, line, size);
        (void)written;
    }
}

PtyConsole::PtyConsole(int Rows_, int Columns_, const char *Term_) : Rows(Rows_), Columns(Columns_), Term(Term_)
{
    Vt = vterm_new(Rows, Columns);
    vterm_set_utf8(Vt, 0);
    Screen = vterm_obtain_screen(Vt);
    // libvterm keeps the pointer to the callbacks, so they have to outlive the consoles that use
    // them; the user pointer tells the consoles apart.
    static VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = [](VTermProp prop, VTermValue *value, void *user) {
        return OnTermProp(static_cast<int>(prop), value, user);
    };
    vterm_screen_set_callbacks(Screen, &callbacks, this);
    vterm_screen_reset(Screen, 1);
}

PtyConsole::~PtyConsole()
{
    // A failed ASSERT can leave the test with the child still running. A child already reaped must
    // not be signalled, since its process id may belong to another process by then.
    if (ChildPid > 0 && !Exited) {
        kill(ChildPid, SIGKILL);
        waitpid(ChildPid, nullptr, 0);
    }
    for (int fd : {Master, Slave, ReportRead}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    vterm_free(Vt);
}

int PtyConsole::OnTermProp(int Prop, void *Value, void *User)
{
    auto *self = static_cast<PtyConsole *>(User);
    if (Prop == VTERM_PROP_CURSORVISIBLE) {
        self->CursorShown = static_cast<VTermValue *>(Value)->boolean != 0;
    }
    return 1;
}

bool PtyConsole::Start(const std::function<int()> &Scenario)
{
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(Rows);
    size.ws_col = static_cast<unsigned short>(Columns);
    if (openpty(&Master, &Slave, nullptr, nullptr, &size) != 0) {
        return false;
    }
    tcgetattr(Slave, &Before);
    int reports[2];
    if (pipe(reports) != 0) {
        return false;
    }
    // Text still in the stdio buffers would be copied by the fork and could come out twice.
    std::fflush(nullptr);
    ChildPid = fork();
    if (ChildPid < 0) {
        return false;
    }
    if (ChildPid == 0) {
        // The child: the slave is its controlling terminal and its standard
        // input and output; standard error stays the test's, so that a
        // sanitizer report reaches the test log.
        close(Master);
        close(reports[0]);
        // Only a session leader can take a controlling terminal, so setsid has to come before
        // TIOCSCTTY.
        setsid();
        ioctl(Slave, TIOCSCTTY, 0);
        dup2(Slave, STDIN_FILENO);
        dup2(Slave, STDOUT_FILENO);
        close(Slave);
        g_ReportWrite = reports[1];
        setenv("TERM", Term.c_str(), 1);
        int result = Scenario();
        // _exit skips the exit handlers and static destructors inherited from the test process. It
        // skips the stdio flush too, so stdout is flushed by hand.
        std::fflush(stdout);
        _exit(result);
    }
    close(reports[1]);
    ReportRead = reports[0];
    // Pump reads until nothing is left and would hang on a blocking descriptor. The parent keeps
    // Slave open, for Type to look at the input queue and for SlaveSettings to read the terminal
    // after the child has ended.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    fcntl(ReportRead, F_SETFL, fcntl(ReportRead, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyConsole::Pump(int Milliseconds)
{
    struct pollfd fds[2] = {{Master, POLLIN, 0}, {ReportRead, POLLIN, 0}};
    poll(fds, 2, Milliseconds);
    char buffer[8192];
    for (;;) {
        ssize_t count = read(Master, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        Raw.append(buffer, static_cast<size_t>(count));
        vterm_input_write(Vt, buffer, static_cast<size_t>(count));
    }
    for (;;) {
        ssize_t count = read(ReportRead, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        ReportText.append(buffer, static_cast<size_t>(count));
    }
    // The exit is looked at after the reads, so output written in between is still waiting, and
    // Finish needs its last Pump to collect it.
    if (!Exited && ChildPid > 0) {
        int status = 0;
        if (waitpid(ChildPid, &status, WNOHANG) == ChildPid) {
            Exited = true;
            ExitStatus = status;
        }
    }
}

bool PtyConsole::Type(const std::string &Bytes)
{
    if (Exited || write(Master, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) {
        return false;
    }
    // A key the child takes before this loop looks is never seen in the queue; it counts after 150
    // ms of an empty queue. A key that was seen counts as soon as the queue is empty.
    Clock::time_point start = Clock::now();
    Clock::time_point empty = start;
    bool seen = false;
    // The child reads up to seven bytes at a time: the next key is written
    // only after this one has left the slave's input queue. The bytes reach
    // that queue a moment after the write, so an empty queue counts once the
    // bytes were seen in it, or after it stayed empty for a while.
    while (ElapsedMilliseconds(start) < 10000) {
        int waiting = 0;
        if (ioctl(Slave, FIONREAD, &waiting) != 0) {
            return false;
        }
        if (waiting > 0) {
            seen = true;
            empty = Clock::now();
        } else if (seen || ElapsedMilliseconds(empty) >= 150) {
            Pump(20);
            return true;
        }
        Pump(2);
        if (Exited) {
            // A last key may end the child: it counts when it was read.
            return ioctl(Slave, FIONREAD, &waiting) == 0 && waiting == 0;
        }
    }
    return false;
}

bool PtyConsole::WaitUntil(const std::function<bool()> &Condition, int Milliseconds)
{
    Clock::time_point start = Clock::now();
    for (;;) {
        // Pumping comes first, so the condition sees fresh output and is tried at least once even
        // with a limit of 0.
        Pump(10);
        if (Condition()) {
            return true;
        }
        if (ElapsedMilliseconds(start) >= Milliseconds) {
            return false;
        }
    }
}

bool PtyConsole::WaitForText(int Row, int Column, const std::string &Expected, int Milliseconds)
{
    return WaitUntil([&] { return Text(Row, Column, static_cast<int>(Expected.size())) == Expected; },
                     Milliseconds);
}

int PtyConsole::Finish(int Milliseconds)
{
    Clock::time_point start = Clock::now();
    while (!Exited && ElapsedMilliseconds(start) < Milliseconds) {
        Pump(10);
    }
    if (!Exited) {
        kill(ChildPid, SIGKILL);
        waitpid(ChildPid, nullptr, 0);
        Exited = true;
        // -1 stands for a child killed at the time limit and, below, for one ended by a signal;
        // otherwise the result is the exit status of the scenario.
        return -1;
    }
    Pump(10);
    return WIFEXITED(ExitStatus) ? WEXITSTATUS(ExitStatus) : -1;
}

Cell PtyConsole::At(int Row, int Column) const
{
    VTermScreenCell cell = {};
    VTermPos position = {Row, Column};
    Cell result;
    // A position outside the screen gives a default Cell. Likewise, a default or non-indexed
    // colour leaves Foreground or Background at its initial value.
    if (vterm_screen_get_cell(Screen, position, &cell) == 0) {
        return result;
    }
    // An erased cell holds no character: it shows as a blank.
    result.Character = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
        result.Foreground = cell.fg.indexed.idx;
    }
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        result.Background = cell.bg.indexed.idx;
    }
    result.Bold = cell.attrs.bold != 0;
    return result;
}

std::string PtyConsole::Text(int Row, int Column, int Count) const
{
    std::string text;
    for (int i = 0; i < Count && Column + i < Columns; i++) {
        char32_t c = At(Row, Column + i).Character;
        text.push_back(c == 0 ? ' ' : (c < 0x80 ? static_cast<char>(c) : '?'));
    }
    return text;
}

bool PtyConsole::Shows(const std::string &Expected) const
{
    // Each row is searched by itself, so a text that runs on into the next row is not found.
    for (int row = 0; row < Rows; row++) {
        if (Text(row, 0, Columns).find(Expected) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PtyConsole::Cursor(int *Row, int *Column) const
{
    VTermPos position = {};
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &position);
    *Row = position.row;
    *Column = position.col;
}

struct termios PtyConsole::SlaveSettings() const
{
    struct termios settings = {};
    tcgetattr(Slave, &settings);
    return settings;
}

}  // namespace textconsole

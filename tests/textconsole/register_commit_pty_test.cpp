// A register value edited in place and written back through the access
// layer on a simulated adapter: Enter opens the bit editor on the value,
// Enter there commits exactly that register (or field of it, or EEPROM word
// with its checksum), ESC in the editor writes nothing, a value of too few
// digits is refused with its message, and a register that cannot be read
// gives its message and keeps the typed value for the next try.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "console_adapter.h"
#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelevents_i.h"
#include "qelregisters_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
constexpr uint32_t kRow = 4;
constexpr uint32_t kColumn = 20;
// A 1-gigabit register the emulator keeps as written.
constexpr uint32_t kScratchRegister = 0x5B58;

struct KindHandlers {
    uint32_t Kind;
    QEL_CONTROL_HANDLER Edit;
    QEL_CONTROL_HANDLER Commit;
};

const KindHandlers kHandlers[] = {
    {QEL_REGISTER_MAC, _QelEditMacValue, _QelCommitMacValue},
    {QEL_REGISTER_PHY, _QelEditPhyValue, _QelCommitPhyValue},
    {QEL_REGISTER_EEPROM, _QelEditEepromValue, _QelCommitEepromValue},
    {QEL_REGISTER_PCI, _QelEditPciValue, _QelCommitPciValue},
    {QEL_REGISTER_MIXED, _QelEditMixedValue, _QelCommitMixedValue},
};

struct ValueScreen {
    uint8_t Bus;
    uint32_t Kind;
    uint32_t Offset;
    uint32_t Width;
    QEL_REGISTER_TARGET Row;  // used when Row.Kind or Row.FieldLength is set
    bool InRow;
};

// One value control of the kind at (4, 20); the child reports the event
// that ended it, its text, and the register as the access layer reads it
// afterwards.
int RunValueControl(const ValueScreen &Screen)
{
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(Screen.Bus);
    if (handle == nullptr) {
        return 3;
    }
    int result = InConsole(false, [&] {
        const KindHandlers *handlers = nullptr;
        for (const KindHandlers &row : kHandlers) {
            if (row.Kind == Screen.Kind) {
                handlers = &row;
            }
        }
        QEL_REGISTER_TARGET row = Screen.Row;
        uint32_t readKind = Screen.Kind == QEL_REGISTER_MIXED ? row.Kind : Screen.Kind;
        uint64_t value = 0;
        if (handlers == nullptr) {
            return 4;
        }
        // A register that cannot be read shows 0.
        (void)_QelReadRegister(handle, readKind, Screen.Offset, _QelRememberedPageOf(readKind), &value);
        QEL_CONTROL control;
        (void)QelInitControl(&control, QEL_CONTROL_BUTTON, true);
        control.Row = kRow;
        control.Column = kColumn;
        control.Width = static_cast<uint8_t>(Screen.Width);
        std::snprintf(control.Text, sizeof control.Text, "%0*llX", static_cast<int>(Screen.Width),
                      static_cast<unsigned long long>(QelGetBitField(value, row.FieldStart, row.FieldLength)));
        control.Phase = Screen.Offset;
        control.UserData = handle;
        control.Spare = Screen.InRow ? &row : nullptr;
        control.Select = handlers->Edit;
        control.Leave = handlers->Commit;
        control.Escape = _QelPostExit;
        (void)QelPrintAt(kRow, 2, "Register Value");
        (void)_QelCallDrawHandler(&control);
        QelClearScreenEvent();
        (void)control.Run(&control);
        uint64_t after = 0;
        KEP_STATUS status = _QelReadRegister(handle, readKind, Screen.Offset, _QelRememberedPageOf(readKind), &after);
        Report("event %u text [%s] changed %u", QelGetScreenEvent(), control.Text, control.TextChanged);
        Report("register %08llX status %08X", static_cast<unsigned long long>(after), status);
        // The adapter stays open until a key, so that the test reads what
        // the screen wrote before the release writes anything.
        (void)WaitKey();
        return 0;
    });
    CloseAdapter(handle);
    return result;
}

// Waits for the screen's end, takes the register write log of the
// 1-gigabit adapter, and lets the child close.
std::string WritesAtEnd(PtyConsole &Console, const ConsoleHost &Host)
{
    if (!Console.WaitUntil([&] { return Console.Reports().find("register ") != std::string::npos; })) {
        return "no end";
    }
    std::string writes = Host.StateFile("olvi", "register_writes.txt");
    (void)Console.Type(keys::kEnter);
    return writes;
}


// Types the value into the bit editor's hexadecimal field over what it shows.
::testing::AssertionResult TypeValue(PtyConsole &Console, const std::string &Value)
{
    if (!Console.Type(keys::kEnter)) {
        return ::testing::AssertionFailure() << "Enter not read";
    }
    if (!Console.WaitUntil([&] { return Console.Shows("Hex: "); })) {
        return ::testing::AssertionFailure() << "no bit editor";
    }
    for (char c : Value) {
        if (!Console.Type(std::string(1, c))) {
            return ::testing::AssertionFailure() << "key not read";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RegisterCommitPty, MacValueCommittedWritesThatRegisterOnly)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ValueScreen screen = {kOlviBus, QEL_REGISTER_MAC, kScratchRegister, 8, {}, false};
    ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
    ASSERT_TRUE(console.WaitForText(kRow, 2, "Register Value"));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "00000000"));
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow, kColumn).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(TypeValue(console, "1234abcd"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    // The committed value is shown, the focus back on it.
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "1234ABCD"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow, kColumn).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kEscape));
    const std::string writes = WritesAtEnd(console, host);
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(),
              "event 254 text [1234ABCD] changed 0\nregister 1234ABCD status 00000000\nkey 13 1\n");
    ExpectTerminalRestored(console);
    // The device took one register write: that register with that value.
    uint32_t stored = 0;
    ASSERT_TRUE(host.StoredRegister("olvi", kScratchRegister, &stored));
    EXPECT_EQ(stored, 0x1234ABCDu);
    EXPECT_EQ(LogAfter(writes, writesBefore.size()), "0x00005b58 0x1234abcd\n");
}

TEST(RegisterCommitPty, EscapeInTheBitEditorWritesNothing)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ValueScreen screen = {kOlviBus, QEL_REGISTER_MAC, kScratchRegister, 8, {}, false};
    ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "00000000"));
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(TypeValue(console, "5555"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "00000000"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    const std::string writes = WritesAtEnd(console, host);
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(),
              "event 254 text [00000000] changed 0\nregister 00000000 status 00000000\nkey 13 1\n");
    EXPECT_EQ(LogAfter(writes, writesBefore.size()), "");
    uint32_t stored = 0;
    EXPECT_FALSE(host.StoredRegister("olvi", kScratchRegister, &stored) && stored != 0);
}

// A field of 3 bits at bit 4 of a register table row: only bits 4 to 6
// change, whatever digits are typed.
TEST(RegisterCommitPty, BitFieldCommitChangesOnlyItsBits)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ValueScreen screen = {kOlviBus, QEL_REGISTER_MIXED, kScratchRegister, 1, {QEL_REGISTER_MAC, 0, 4, 3}, true};
    ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "0"));
    ASSERT_TRUE(TypeValue(console, "F"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.Type(keys::kEscape));
    (void)WritesAtEnd(console, host);
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "event 254 text [F] changed 0\nregister 00000070 status 00000000\nkey 13 1\n");
    uint32_t stored = 0;
    ASSERT_TRUE(host.StoredRegister("olvi", kScratchRegister, &stored));
    EXPECT_EQ(stored, 0x70u);
}

// Backspace leaves two digits of eight: the value is refused with its
// message and nothing is written.
TEST(RegisterCommitPty, TooFewDigitsAreRefusedAndNotWritten)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ValueScreen screen = {kOlviBus, QEL_REGISTER_MAC, kScratchRegister, 8, {}, false};
    ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "00000000"));
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(TypeValue(console, "12"));
    ASSERT_TRUE(console.Type(keys::kBackspace));
    ASSERT_TRUE(console.Type("3"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("The value '13' is invalid."); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("You must enter characters with values 0-9, A-F"); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Please correct this now."); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("is invalid"); }));
    // Leaving the control checks its text again: the message comes back.
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("The value '13' is invalid."); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    const std::string writes = WritesAtEnd(console, host);
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "event 254 text [13] changed 0\nregister 00000000 status 00000000\nkey 13 1\n");
    EXPECT_EQ(LogAfter(writes, writesBefore.size()), "");
}

// Commits a word the adapter refuses: the message names the word, leaving
// the control tries again (the same message), and the control keeps the
// typed text with its changed flag; the NVM is as it was.
struct RefusedCase {
    uint8_t Bus;
    const char *Adapter;
    const char *Message;
};

TEST(RegisterCommitPty, RefusedEepromCommitShowsItsMessageAndKeepsTheTypedValue)
{
    const RefusedCase cases[] = {
        // The 100-gigabit firmware takes no Shadow RAM word write outside an NVM update.
        {kSivoBus, "sivo", "Issue writing register 00000030"},
        // The 40-gigabit family writes the word but has no manageability checksums to update.
        {kDorvBus, "dorv", "KepUpdateManageabilityCrcs returned C86A0003"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.Adapter);
        ConsoleHost host;
        ASSERT_TRUE(host.Ok()) << host.Error();
        const std::vector<uint8_t> before = host.Nvm(c.Adapter);
        PtyConsole console(kShortRows, kColumns);
        ValueScreen screen = {c.Bus, QEL_REGISTER_EEPROM, 0x30, 4, {}, false};
        ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
        ASSERT_TRUE(console.WaitForText(kRow, 2, "Register Value"));
        ASSERT_TRUE(TypeValue(console, "CAFE"));
        ASSERT_TRUE(console.Type(keys::kEnter));
        ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(c.Message); }));
        ASSERT_TRUE(console.Type(keys::kEnter));
        ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows(c.Message); }));
        ASSERT_TRUE(console.WaitForText(kRow, kColumn, "CAFE"));
        ASSERT_TRUE(console.Type(keys::kEscape));
        ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(c.Message); }));
        ASSERT_TRUE(console.Type(keys::kEnter));
        (void)WritesAtEnd(console, host);
        EXPECT_EQ(console.Finish(), 0);
        EXPECT_EQ(console.Reports().substr(0, 32), "event 254 text [CAFE] changed 1\n");
        ExpectTerminalRestored(console);
        if (std::string(c.Adapter) == "sivo") {
            EXPECT_TRUE(host.Nvm(c.Adapter) == before);
        }
    }
}


// An EEPROM word edit writes the word and a valid checksum, and no other
// word but the checksum changes.
TEST(RegisterCommitPty, EepromWordCommitUpdatesTheChecksum)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    constexpr uint32_t kWord = 0x30;
    bool valid = false;
    const std::vector<uint16_t> before = ReadEepromWords(kTeskBus, &valid);
    ASSERT_GT(before.size(), kWord);
    ASSERT_NE(before[kWord], 0x5AA5u);
    ASSERT_TRUE(valid);
    PtyConsole console(kShortRows, kColumns);
    ValueScreen screen = {kTeskBus, QEL_REGISTER_EEPROM, kWord, 4, {}, false};
    ASSERT_TRUE(console.Start([&] { return RunValueControl(screen); }));
    char shown[8];
    std::snprintf(shown, sizeof shown, "%04X", before[kWord]);
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, shown));
    ASSERT_TRUE(TypeValue(console, "5AA5"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "5AA5"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    (void)WritesAtEnd(console, host);
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "event 254 text [5AA5] changed 0\nregister 00005AA5 status 00000000\nkey 13 1\n");
    const std::vector<uint16_t> after = ReadEepromWords(kTeskBus, &valid);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[kWord], 0x5AA5u);
    EXPECT_TRUE(valid);
    uint32_t changed = 0;
    for (uint32_t word = 0; word < after.size(); word++) {
        if (word != kWord && after[word] != before[word]) {
            changed++;
        }
    }
    // The checksum word.
    EXPECT_EQ(changed, 1u);
}

}  // namespace
}  // namespace textconsole

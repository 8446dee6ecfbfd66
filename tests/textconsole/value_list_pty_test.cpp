// The value list on the simulated 1-gigabit adapter: rows kept in the
// caller's order with their names, indexes and edit controls, and a row's
// control, placed and run by its caller, edits and commits exactly the MAC
// register at its index.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console_adapter.h"
#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelevents_i.h"
#include "qelregtable_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
constexpr uint32_t kRow = 4;
constexpr uint32_t kColumn = 20;
// Two 1-gigabit registers the emulator keeps as written (the second in
// its stored register file).
constexpr uint32_t kFirst = 0x5B5C;
constexpr uint32_t kSecond = 0x5B58;

TEST(ValueList, RowsKeepTheCallersOrderAndEditTheRegisterAtTheirIndex)
{
    auto *handle = reinterpret_cast<KEP_ADAPTER_HANDLE>(static_cast<uintptr_t>(0x1234));
    QEL_VALUE_LIST *list = QelCreateValueList(handle);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(KEP_SUCCESS, QelAddValueListRow(list, "First", kFirst));
    EXPECT_EQ(KEP_SUCCESS, QelAddValueListRow(list, std::string(100, 'n').c_str(), kSecond));
    EXPECT_EQ(KEP_INVALID_PARAMETER, QelAddValueListRow(list, nullptr, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, QelAddValueListRow(nullptr, "None", 0));
    ASSERT_EQ(2u, list->RowCount);
    const QEL_VALUE_LIST_ROW *first = list->First;
    ASSERT_NE(nullptr, first);
    const QEL_VALUE_LIST_ROW *second = first->Next;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(nullptr, second->Next);
    EXPECT_EQ(nullptr, first->Previous);
    EXPECT_EQ(first, second->Previous);
    EXPECT_STREQ("First", first->Name);
    EXPECT_EQ(std::string(79, 'n'), second->Name) << "the name is cut to its field";
    const struct {
        const QEL_VALUE_LIST_ROW *row;
        uint32_t index;
    } rows[] = {{first, kFirst}, {second, kSecond}};
    for (const auto &r : rows) {
        EXPECT_EQ(r.index, r.row->Index);
        EXPECT_EQ(1, r.row->NameShown);
        EXPECT_EQ(1, r.row->IndexShown);
        EXPECT_EQ(static_cast<uint32_t>(QEL_CONTROL_BUTTON), r.row->Value.Type);
        EXPECT_EQ(_QelEditMacValue, r.row->Value.Select);
        EXPECT_EQ(r.index, r.row->Value.Phase);
        EXPECT_EQ(handle, r.row->Value.UserData);
    }
    EXPECT_EQ(KEP_SUCCESS, QelFreeValueList(list));
    EXPECT_EQ(KEP_SUCCESS, QelFreeValueList(nullptr));
}

// The list's second row placed at (4, 20) and run: the child reports the
// two registers as the access layer reads them afterwards.
int RunSecondRow()
{
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(kOlviBus);
    if (handle == nullptr) {
        return 3;
    }
    int result = InConsole(false, [&] {
        QEL_VALUE_LIST *list = QelCreateValueList(handle);
        if (list == nullptr || QelAddValueListRow(list, "First", kFirst) != KEP_SUCCESS ||
            QelAddValueListRow(list, "Second", kSecond) != KEP_SUCCESS) {
            (void)QelFreeValueList(list);
            return 4;
        }
        QEL_CONTROL &control = list->First->Next->Value;
        control.Row = kRow;
        control.Column = kColumn;
        control.Width = 8;
        std::snprintf(control.Text, sizeof control.Text, "%08X", 0u);
        control.Escape = _QelPostExit;
        (void)QelPrintAt(kRow, 2, "%s", list->First->Next->Name);
        (void)_QelCallDrawHandler(&control);
        QelClearScreenEvent();
        (void)control.Run(&control);
        uint64_t first = 0, second = 0;
        const KEP_STATUS firstRead = _QelReadRegister(handle, QEL_REGISTER_MAC, kFirst, 0, &first);
        const KEP_STATUS secondRead = _QelReadRegister(handle, QEL_REGISTER_MAC, kSecond, 0, &second);
        Report("text [%s] first %08llX %08X second %08llX %08X", control.Text, static_cast<unsigned long long>(first),
               firstRead, static_cast<unsigned long long>(second), secondRead);
        (void)QelFreeValueList(list);
        (void)WaitKey();
        return 0;
    });
    CloseAdapter(handle);
    return result;
}

TEST(ValueListPty, ARowsControlCommitsTheRegisterAtItsIndexOnly)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunSecondRow));
    ASSERT_TRUE(console.WaitForText(kRow, 2, "Second"));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "00000000"));
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    for (char c : std::string("c0ffee11")) {
        ASSERT_TRUE(console.Type(std::string(1, c)));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.WaitForText(kRow, kColumn, "C0FFEE11"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("second ") != std::string::npos; }));
    const std::string writes = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "text [C0FFEE11] first 00000000 00000000 second C0FFEE11 00000000\nkey 13 1\n");
    ExpectTerminalRestored(console);
    // The device took one register write: the row's register, with that value.
    EXPECT_EQ(LogAfter(writes, writesBefore.size()), "0x00005b58 0xc0ffee11\n");
    uint32_t stored = 0;
    ASSERT_TRUE(host.StoredRegister("olvi", kSecond, &stored));
    EXPECT_EQ(0xC0FFEE11u, stored);
}

} // namespace
} // namespace textconsole

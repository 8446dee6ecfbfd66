// The screen event word and the handlers that post it: each handler's
// code, the function-key codes of the register table, the user button's
// code, and the two current-control pointers.
#include <gtest/gtest.h>

#include "qelevents_i.h"

namespace {

struct PostCase {
    const char *Name;
    uint32_t (*Handler)(QEL_CONTROL *);
    uint16_t Event;
};

TEST(ScreenEvents, EachHandlerPostsItsCode)
{
    const PostCase cases[] = {
        {"escape", _QelPostEscape, 0xF102},       {"refresh", _QelPostRefresh, 0xF10B},
        {"commit", _QelPostCommit, 0xF10C},       {"save", _QelPostSave, 0xF10D},
        {"page down", _QelPostPageDown, 0xF113},  {"page up", _QelPostPageUp, 0xF114},
        {"exit", _QelPostExit, 254},              {"debug escape", _QelPostDebugEscape, 0xF102},
        {"toggle all", _QelPostDebugToggleAll, 0xF10C}, {"output mode", _QelPostDebugOutputMode, 0xF10D},
    };
    QEL_CONTROL control = {};
    for (const PostCase &c : cases) {
        _QelResetScreenEventsForTest();
        (void)c.Handler(&control);
        EXPECT_EQ(QelGetScreenEvent(), c.Event) << c.Name;
    }
    EXPECT_EQ(QelGetCurrentCheckItem(), &control);
}

TEST(ScreenEvents, KeyHandlersPostTheResultsTheyAreGiven)
{
    QEL_CONTROL control = {};
    _QelResetScreenEventsForTest();
    (void)_QelPostNavigationKey(&control, QEL_RESULT_PAGE_DOWN);
    EXPECT_EQ(QelGetScreenEvent(), 0xF113);
    // The register table's function keys: F1 0xF100, F3 0xF300 ... F9 0xF900.
    const uint16_t tableEvents[] = {0xF100, 0xF200, 0xF300, 0xF400, 0xF500, 0xF600, 0xF700, 0xF800, 0xF900};
    for (uint32_t n = 0; n < 9; n++) {
        (void)_QelPostFunctionKey(&control, QEL_RESULT_F1 + n);
        EXPECT_EQ(QelGetScreenEvent(), tableEvents[n]) << n;
    }
    // Menu items: F6 and F7 post and make the item current; F1 clears a
    // pending event.
    (void)_QelPostDebugItemKey(&control, QEL_RESULT_F1 + 5);
    EXPECT_EQ(QelGetScreenEvent(), 0xF10C);
    EXPECT_EQ(QelGetCurrentCheckItem(), &control);
    (void)_QelPostDebugItemKey(&control, QEL_RESULT_F1 + 6);
    EXPECT_EQ(QelGetScreenEvent(), 0xF10D);
    (void)_QelPostDebugItemKey(&control, QEL_RESULT_F1);
    EXPECT_EQ(QelGetScreenEvent(), 0);
}

TEST(ScreenEvents, UserButtonAndCurrentControl)
{
    QEL_USER_BUTTON button = {};
    button.FirstWord = 0x21;
    QEL_CONTROL control = {};
    _QelResetScreenEventsForTest();
    (void)_QelPostUserButton(&control);
    EXPECT_EQ(QelGetScreenEvent(), 0);  // no record: nothing
    control.UserData = &button;
    (void)_QelPostUserButton(&control);
    EXPECT_EQ(QelGetScreenEvent(), 0xF121);
    (void)_QelSetCurrentControl(&control);
    EXPECT_EQ(QelGetCurrentControl(), &control);
    QEL_CONTROL below = {};
    EXPECT_EQ(QelLinkControls(&control, &below, true), 0u);
    EXPECT_EQ(control.Down, &below);
    EXPECT_EQ(below.Up, &control);
    EXPECT_EQ(QelLinkControls(&control, &below, false), 0u);
    EXPECT_EQ(control.Right, &below);
    EXPECT_EQ(below.Left, &control);
    EXPECT_EQ(QelLinkControls(nullptr, &below, false), 1u);
    _QelResetScreenEventsForTest();
}

}  // namespace

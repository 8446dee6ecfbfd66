#include <gtest/gtest.h>

#include "kepstatus.h"

TEST(StatusWord, BuildsFromSeverityComponentAndCode)
{
    EXPECT_EQ(0x086A200Eu, KepMakeStatusCode(0, 0x0A, 0x200E, "x"));
    EXPECT_EQ(0u, KepMakeStatusCode(0, 0x0E, 0, "x"));
    EXPECT_STREQ("Success", KepGetStatusCodeText(0));
}

#include "api2_support.h"

#include <gtest/gtest.h>

SlotFakeState &FakeState()
{
    static SlotFakeState state;
    return state;
}

void CheckEntryCases(const std::vector<EntryCase> &Cases)
{
    for (const EntryCase &c : Cases) {
        SCOPED_TRACE(c.Name);
        TestAdapter adapter;
        EXPECT_EQ(c.Invalid, c.Call(UnregisteredHandle()));
        EXPECT_EQ(c.Invalid, c.Call(nullptr));
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, c.Call(adapter.Handle()));
        c.Install(adapter, KEP_STATUS_ADMINQ_COMMAND_FAILED);
        EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, c.Call(adapter.Handle()));
        EXPECT_EQ(1u, FakeState().Calls);
        EXPECT_EQ(c.Invalid, c.Call(UnregisteredHandle()));
        for (size_t i = 0; i < c.Refused.size(); i++) {
            EXPECT_EQ(c.RefusedResult, c.Refused[i](adapter.Handle())) << "refused call " << i;
        }
        EXPECT_EQ(1u, FakeState().Calls);
    }
}

// Fakes for operation slots: any slot can be filled with a function that
// counts its calls and answers a set value, so table-driven tests can check
// an entry point's handle test, argument checks and empty-slot result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "test_adapter.h"
#include "kepfunctiontable.h"

struct SlotFakeState {
    uint32_t Calls = 0;
    uint64_t Answer = 0;
};
SlotFakeState &FakeState();

template <typename Function>
struct SlotFake;
template <typename Result, typename... Arguments>
struct SlotFake<Result (*)(Arguments...)> {
    static Result Call(Arguments...)
    {
        FakeState().Calls++;
        return static_cast<Result>(FakeState().Answer);
    }
};

// Fills the slot with the counting fake; the fake answers Answer.
template <auto Slot>
void InstallFake(TestAdapter &Adapter, uint64_t Answer = 0)
{
    using Function = std::remove_reference_t<decltype(Adapter.Table().*Slot)>;
    Adapter.Table().*Slot = &SlotFake<Function>::Call;
    FakeState() = SlotFakeState{};
    FakeState().Answer = Answer;
}

// One status entry point: how to call it with good arguments, which slot it
// reaches, its invalid-handle result, and calls with refused arguments.
struct EntryCase {
    std::string Name;
    std::function<void(TestAdapter &, uint64_t)> Install;
    std::function<KEP_STATUS(KEP_ADAPTER_HANDLE)> Call;
    KEP_STATUS Invalid;
    std::vector<std::function<KEP_STATUS(KEP_ADAPTER_HANDLE)>> Refused = {};
    KEP_STATUS RefusedResult = 1;
};

#define FAKE_OF(Operation) \
    [](TestAdapter &a, uint64_t answer) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::Operation>(a, answer); }

// Checks every case: the invalid-handle result without calling the slot,
// KEP_STATUS_NOT_IMPLEMENTED for an empty slot, the slot's answer passed through unchanged,
// and each refused call answered without calling the slot.
void CheckEntryCases(const std::vector<EntryCase> &Cases);

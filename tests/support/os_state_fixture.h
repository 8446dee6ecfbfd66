// The resets of the fixtures that bring the OS layer up on a simulated host
// and take it down again, in the order they must run.
#pragma once

// Before the OS layer comes up: fresh OS-service, base-driver channel,
// OS-layer and adapter-handle-table state.
void ResetOsStateForTest();

// After a test: the adapter handle table cleared, the OS layer exited, then
// the base-driver channel, OS-layer and OS-service state reset.
void ExitOsStateForTest();

// How the fixtures that bring the OS layer up on a simulated host take it
// down again (before it comes up they call KepResetLayerStateForTest).
#pragma once

// After a test: the adapter handle table cleared, the OS layer exited, then
// the whole access layer reset.
void ExitOsStateForTest();

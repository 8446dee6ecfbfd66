// The shared code's lock around the J63 command interface. This build runs
// single-threaded: the hooks do nothing, and the lock only marks where a
// multi-threaded build would serialise the command window and the event
// fetch.
#pragma once

#include <cstdint>

struct tesk_lock {
    uint8_t unused; // keeps the record non-empty
};

void tesk_init_lock(tesk_lock *lock);
void tesk_acquire_lock(tesk_lock *lock);
void tesk_release_lock(tesk_lock *lock);
void tesk_destroy_lock(tesk_lock *lock);

// Mutexes, threads and the processor count of the OS services.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kepstatus.h"

typedef pthread_mutex_t KEP_MUTEX;
void KepInitializeMutex(KEP_MUTEX *Mutex);
[[nodiscard]] KEP_STATUS KepAcquireMutex(KEP_MUTEX *Mutex);
void KepReleaseMutex(KEP_MUTEX *Mutex);
void KepUninitializeMutex(KEP_MUTEX *Mutex);

uint32_t KepGetProcessorCount(void);

typedef void (*KEP_THREAD_ROUTINE)(void *Argument);
typedef struct {
    void *Argument;
    KEP_THREAD_ROUTINE Routine;
    uint8_t Running;
} KEP_THREAD;
[[nodiscard]] KEP_STATUS KepCreateThread(KEP_THREAD_ROUTINE Routine, void *Argument, KEP_THREAD *Thread);
uint8_t KepIsThreadRunning(const KEP_THREAD *Thread);

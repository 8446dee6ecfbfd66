// The access layer's allocator: zero-filled blocks that name the caller's
// source file and line. Every subsystem of both programs allocates through
// these instead of the system library.
#pragma once

#include <cstdint>

// Zero-filled block of Size bytes, or null. File and line name the caller.
void *KepAllocateMemory(uint32_t Size, const char *File, int Line);
// Frees a block of KepAllocateMemory; null is ignored.
void KepFreeMemory(void *Block, const char *File, int Line);

#define KEP_ALLOCATE(size) KepAllocateMemory((uint32_t)(size), __FILE__, __LINE__)
#define KEP_FREE(block) KepFreeMemory((block), __FILE__, __LINE__)

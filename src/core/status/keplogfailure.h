// The one debug line of a failed call, written where the failure is
// detected:
//   "<tag>:<routine>:<line>: <callee> error [0x<status>]"
// <tag> is the caller's source file (__FILE__) or a component's fixed name.
// Each component binds its print function and tag once, e.g.
//   #define VUD_LOG_CALL_ERROR(callee, status) KEP_LOG_FAILURE(__FILE__, callee, status, VudDebugPrint)
// Arguments after the print function come before the format in its call
// (the access layer's category mask).
#pragma once

#include <cstdint>

// A status as the line prints it: its 32 bits, so that the -1 of a failed
// system call reads FFFFFFFF.
template <typename Status>
constexpr unsigned long KepFailureStatusBits(Status Value)
{
    static_assert(sizeof(Status) <= sizeof(uint32_t), "statuses are 32-bit");
    return static_cast<unsigned long>(static_cast<uint32_t>(Value));
}

// The line with a ready text in place of "<callee> error".
#define KEP_LOG_FAILURE_TEXT(tag, routine, text, status, print, ...)                                   \
    print(__VA_ARGS__ __VA_OPT__(, ) "%s:%s:%d: %s [0x%lX]\n", (tag), (routine), __LINE__, text,     \
          KepFailureStatusBits(status))

// The line for a step that a helper runs on behalf of another routine.
#define KEP_LOG_FAILURE_IN(tag, routine, callee, status, print, ...) \
    KEP_LOG_FAILURE_TEXT(tag, routine, callee " error", status, print __VA_OPT__(, ) __VA_ARGS__)

// The line for a failure detected in the calling function.
#define KEP_LOG_FAILURE(tag, callee, status, print, ...) \
    KEP_LOG_FAILURE_IN(tag, __func__, callee, status, print __VA_OPT__(, ) __VA_ARGS__)

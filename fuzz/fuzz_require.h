// The check of a fuzz driver: a property every input must keep. A broken
// one aborts, so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

namespace fuzzinput {

inline void Require(bool Condition)
{
    if (!Condition) {
        std::abort();
    }
}

}  // namespace fuzzinput

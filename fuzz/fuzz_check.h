// A property that must hold for every input: when it does not, the target stops
// with the condition and its line, and libFuzzer keeps the input that broke it.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition)                                                   \
    do                                                                          \
    {                                                                           \
        if(!(condition))                                                        \
        {                                                                       \
            fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                    #condition);                                                \
            abort();                                                            \
        }                                                                       \
    } while(0)

// The point package reader under libFuzzer.
#include "fuzz_import.h"

PARSORA_FUZZ_TARGET(".qpo")

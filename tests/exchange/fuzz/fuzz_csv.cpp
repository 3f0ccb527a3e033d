// The CSV reader (".csv", ".pnv") under libFuzzer.
#include "fuzz_import.h"

PARSORA_FUZZ_TARGET(".csv")

// The reader of the program's own XML point format under libFuzzer.
#include "fuzz_import.h"

PARSORA_FUZZ_TARGET(".xml")

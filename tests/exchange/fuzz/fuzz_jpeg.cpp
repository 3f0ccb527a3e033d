// The photo reader (EXIF block) under libFuzzer.
#include "fuzz_import.h"

PARSORA_FUZZ_TARGET(".jpg")

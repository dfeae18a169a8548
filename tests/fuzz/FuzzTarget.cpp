// A libFuzzer target over one entry function, chosen at build time.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return platdoc::fuzz::PLATDOC_FUZZ_ENTRY(data, size);
}

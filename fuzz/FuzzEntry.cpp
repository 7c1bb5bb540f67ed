// The entry point of one fuzz program: libFuzzer calls it with each input;
// it hands the input to the target the build names (GOODSBACK_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>

int GOODSBACK_FUZZ_TARGET(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return GOODSBACK_FUZZ_TARGET(data, size);
}

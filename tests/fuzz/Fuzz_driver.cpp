// Replays a fuzz target without libFuzzer: a fixed number of pseudo-random
// inputs of every length up to 300 bytes, seeded so every run is the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::mt19937 random(20261215);
    std::vector<std::uint8_t> input;
    // Bias towards the bytes that matter to the parsers.
    const std::uint8_t interesting[] = {0, '\r', '\n', ' ', 'D', 0x5A, 0xA5, 0xFF, 0x80, 0x7F};
    for (long i = 0; i < runs; ++i) {
        input.resize(random() % 301);
        for (std::uint8_t& byte : input)
            byte = (random() % 4 == 0) ? interesting[random() % sizeof interesting] : static_cast<std::uint8_t>(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs\n", runs);
    return 0;
}

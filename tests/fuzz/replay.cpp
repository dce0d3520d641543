// Replays kept inputs of one fuzz target (its seeds and every input that once broke
// it) through the target's own checks, without libFuzzer: each file named on the
// command line is one run. A broken property aborts the program, failing its test.
#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    for(int i = 1; i < argc; i++)
    {
        std::ifstream file(argv[i], std::ios::binary);
        if(!file)
        {
            fprintf(stderr, "%s: cannot open\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        printf("%s: every property holds\n", argv[i]);
    }
    return 0;
}

// The guess's speed: guesses one file held in memory, again and again, and
// prints the fastest time.
//
//   guess-speed FILE
#include <chrono>
#include <cstdio>

#include "guess.h"

namespace {

// Twice the bound of the read, so a longer file still reaches the guess with bytes past the bound,
// and the two sizes printed at the end differ.
unsigned char bytes[2 * guessReadLimit];
GuessState state;

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: guess-speed FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);

    GuessResult result{};
    // In milliseconds, far above a real round, so the first round replaces it.
    double best = 1e9;
    // Interruptions can only lengthen a round, so the minimum is steadier than a mean. The count
    // is repeated in the printed text.
    for (int round = 0; round < 50; ++round) {
        auto start = std::chrono::steady_clock::now();
        guessBytes(bytes, size, state, result);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    std::printf("guess of %zu bytes (%zu read, %d pairs scored): %s, %.3f ms (fastest of 50)\n", size,
                result.bytesRead, result.scoredPairs, result.word, best);
    return 0;
}

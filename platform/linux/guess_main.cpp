// The Linux guesser's entry.
#include "guess_cli.h"

int main(int argc, char* argv[])
{
    return runGuess(argc, argv);
}

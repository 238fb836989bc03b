// The floor a byte-at-a-time converter is held to: a copy of a file to
// standard output through the C library's unlocked byte calls, with
// nothing looked at.
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: bytecopy file\n", stderr);
        return 2;
    }
    std::FILE* input = std::fopen(argv[1], "rb");
    if (input == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    int c;
    while ((c = getc_unlocked(input)) != EOF) putc_unlocked(c, stdout);
    std::fclose(input);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

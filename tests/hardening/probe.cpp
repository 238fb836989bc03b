// Built with the hardening and nothing else of the program, for the one
// protection the program itself gives no way to see: none of its calls
// into glibc writes to a buffer whose size the compiler knows, so the
// fortified build calls the same functions as the plain one.
//
//   probe LENGTH TEXT
// copies LENGTH bytes of TEXT into a buffer of 16 and prints them. Past 16,
// the fortified memcpy ends the program before it writes a byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    std::size_t length = std::strtoul(argv[1], nullptr, 10);
    // The copy must not read past TEXT, whatever it does to the buffer.
    if (length > std::strlen(argv[2])) return 2;
    char buffer[16];
    std::memcpy(buffer, argv[2], length);
    return std::fwrite(buffer, 1, length, stdout) == length ? 0 : 1;
}

// The DOS program's entry, which start.S calls with the words of the
// command tail.
#include "varuroru.h"

int main(int argc, char* argv[])
{
    return run(argc, argv);
}

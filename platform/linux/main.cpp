// The Linux program's entry.
#include "varuroru.h"

int main(int argc, char* argv[])
{
    return run(argc, argv);
}

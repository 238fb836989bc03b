#include "entry.h"

#include <cstring>

#include "arguments.h"
#include "standard_streams.h"
#include "streams.h"

namespace windows {

namespace {

char* words[maxWords + 1];

}  // namespace

char** startRun(int argc, wchar_t* argv[])
{
    // Before any file is opened, so that no file of the run can stand in
    // for a standard handle the process does not hold.
    takeStandardHandles();

    // A word with an unpaired surrogate has no UTF-8 form: a name made of
    // it with the surrogate replaced or dropped could be another file's.
    if (argc > maxWords || !wordsInUtf8(argc, argv, words)) {
        static constexpr char message[] = "ERROR: An argument is not valid UTF-16.\n";
        io::write(io::standardError(), reinterpret_cast<const unsigned char*>(message), std::strlen(message));
        return nullptr;
    }
    return words;
}

}  // namespace windows

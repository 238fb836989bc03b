// The tally of cases that the test programs without a test framework keep,
// the end-to-end runner and the DOS runtime's test, as tests/tally.sh is
// the shell tests': a case passes or fails, a failure names itself, and
// finish gives the program's exit code, a failure when any case failed or
// none ran.
#ifndef VARURORU_TESTS_TALLY_H
#define VARURORU_TESTS_TALLY_H

#include <cstdio>
#include <string>

namespace tally {

inline int cases = 0;
inline int failures = 0;

inline void pass()
{
    ++cases;
}

// what: the case and, on lines of their own, how it failed.
inline void fail(const std::string& what)
{
    ++cases;
    ++failures;
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
}

inline int finish(const char* name)
{
    std::printf("%s: %d of %d cases passed\n", name, cases - failures, cases);
    return cases > 0 && failures == 0 ? 0 : 1;
}

}  // namespace tally

#endif

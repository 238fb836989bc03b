/*
 * Asks the filesystem whether a path leads to a directory.
 */
#include "file_kinds.h"

#include <sys/stat.h>

namespace io {

bool isDirectory(const char* name)
{
    struct stat status;
    // stat follows symbolic links; if it fails, the answer is false.
    return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace io

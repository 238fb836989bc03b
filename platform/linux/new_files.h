// How a new file comes to stand whole at its name, or not at all: the
// Linux stream layer's createNew and finishNew (streams.h), over
// descriptors and paths.
//
// The file is written where no one looks for it, made durable (fsync),
// and only then given its name, by a call that never replaces what stands
// there. There are three ways, the first the filesystem allows:
//   1. an unnamed file in the target's directory (O_TMPFILE), linked into
//      place;
//   2. where the filesystem can't make unnamed files (FUSE, vfat, some
//      network filesystems): a file created exclusively under a temporary
//      name of its own in the same directory, linked into place, or moved
//      there by renameat2(RENAME_NOREPLACE) where the filesystem has no
//      hard links; then the temporary name goes;
//   3. where it can do neither: the temporary file copied into a file
//      created exclusively under the name, which goes again if the copy
//      can't be made whole.
// Nothing is removed that the program did not make: before a removal, what
// stands at the path is compared with the file made, by device and inode.
//
// From start to the end of finish the signals that end a program and
// that a user or the system sends (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGXFSZ) are held back: one that comes meanwhile takes effect when
// finish returns, when the file stands whole at its name or nothing of it
// is left; one that came before the name was to be given leaves nothing,
// as the run was told to stop. SIGKILL can't be held back. It leaves nothing in way 1, at most
// the temporary file in way 2, named ".varuroru-XXXXXXXX.tmp" after eight
// hexadecimal digits, and in way 3 perhaps a part of the copy as well.
#ifndef VARURORU_NEW_FILES_H
#define VARURORU_NEW_FILES_H

#include <sys/types.h>

#include "streams.h"

namespace newfiles {

enum class Way : unsigned char {
    unnamed,    // way 1: O_TMPFILE
    temporary,  // ways 2 and 3: under temporaryName, in the target's directory
};

// ".varuroru-" and eight hexadecimal digits, ".tmp" and the NUL.
constexpr int temporaryNameSize = 23;

// What a file is, which tells it apart from anything that comes to stand
// at one of its names.
struct Identity {
    dev_t device;
    ino_t inode;
};

// What finish needs to know of the file that start made.
struct NewFile {
    Way way;
    Identity identity;
    char temporaryName[temporaryNameSize];
};

// Makes the new file for name, open for writing; its descriptor goes to
// *descriptor. Anything that stands at name refuses it (exists), and the
// test opens nothing. created holds the signals back until finish.
io::Created start(const char* name, int* descriptor, NewFile* file);

// Gives the file its name if whole is true and it can be made durable
// and closed, and closes it: created when it stands at name, exists when
// name was taken meanwhile, failed otherwise. Nothing of it is left but
// the whole file at its name.
io::Created finish(int descriptor, const NewFile& file, const char* name, bool whole);

}  // namespace newfiles

#endif

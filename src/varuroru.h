// The program as each platform's entry starts it: main on Linux and DOS,
// and the entries of the other front ends.
#ifndef VARURORU_VARURORU_H
#define VARURORU_VARURORU_H

// Runs the command line: argc words in argv, the program's name first,
// each a NUL-terminated UTF-8 (or, on DOS, code page) string, argv[argc]
// nullptr. Writes to standard output and standard error, and returns the
// exit code. Once per process: the streams and buffers are the program's
// own, for one run.
int run(int argc, char* argv[]);

#endif

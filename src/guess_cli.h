// varuroru-guess as each platform's entry starts it.
#ifndef VARURORU_GUESS_CLI_H
#define VARURORU_GUESS_CLI_H

// Runs the command line: argc words in argv, the program's name first,
// each a NUL-terminated UTF-8 string, argv[argc] nullptr. Writes to
// standard output and standard error, and returns the exit code. Once per
// process: the streams and buffers are the program's own, for one run.
int runGuess(int argc, char* argv[]);

#endif

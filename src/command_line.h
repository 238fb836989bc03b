// What the command lines of varuroru and varuroru-guess share: the exit
// codes that mean the same in both, the line output, the one-line report
// on standard error, and the end of standard output that every run makes.
#ifndef VARURORU_COMMAND_LINE_H
#define VARURORU_COMMAND_LINE_H

#include "bytestream.h"

constexpr int exitSuccess = 0;
constexpr int exitInputFailed = 2;   // an input can't be opened or read (each program says which)
constexpr int exitUsage = 3;         // an unknown option; for the guesser, no file to guess either
constexpr int exitOutputFailed = 4;  // standard output can't be written or closed

// Writes the text and one line end.
void lineOutput(ByteSink& output, const char* text);

// A failure that standard output can't carry, as one line on standard
// error.
void reportOnStandardError(const char* message);

// Ends the run's standard output (finishSink) and returns its exit code:
// exitCode, or exitOutputFailed, said on standard error, when the output
// went nowhere.
int finishStandardOutput(ByteSink& output, int exitCode);

#endif

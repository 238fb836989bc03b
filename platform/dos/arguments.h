// The argument words, between start.S and arguments.cpp.
#ifndef VARURORU_DOS_ARGUMENTS_H
#define VARURORU_DOS_ARGUMENTS_H

extern "C" {

// The PSP's command tail: its length at index 0 (offset 0x80), then the
// text, ending in a CR that the length does not count. Only read; not
// const so that a test can write a tail of its own. The linker script
// places this name on offset 0x80.
extern unsigned char commandTail[128];

// argv for main: the program name, the words, then nullptr.
extern char* argumentVector[];

// Splits the command tail into argumentVector; returns argc.
int splitCommandTail();

}

#endif

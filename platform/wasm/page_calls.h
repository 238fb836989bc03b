// The calls out of the WebAssembly module into the script that runs it:
// the page's worker, its preview, or node. library.js defines them over
// functions that script puts on the module object.
#ifndef VARURORU_PAGE_CALLS_H
#define VARURORU_PAGE_CALLS_H

#include <cstddef>

extern "C" {

// Whether the script has an input to read under this name.
int varuroru_open_input(const char* name);

// Reads up to size bytes of the input into buffer: the count, size unless
// the input has ended, or -1 when the read failed.
int varuroru_read(unsigned char* buffer, std::size_t size);

// Hands size bytes to the script, for standard output (1) or standard
// error (2); the bytes are the module's and must be copied to be kept.
// Returns 0 when they could not be taken.
int varuroru_write(int stream, const unsigned char* bytes, std::size_t size);

// Tells the script of one character that a forward conversion writes as an
// escape.
void varuroru_escaped(long codepoint);
}

#endif

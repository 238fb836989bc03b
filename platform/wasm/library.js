// The script side of the calls in page_calls.h, linked into the module
// with --js-library. Each hands on to a function that the script running
// the module put on the module object before it converts:
//   openInput(name)          true when it has an input to read
//   readInput(view)          fills the Uint8Array view from the input and
//                            returns the count, or -1 on a failed read
//   writeOutput(stream, view) takes a Uint8Array view of bytes for
//                            standard output (1) or error (2); it must copy
//                            them to keep them; false when it could not
//   escaped(codepoint)       one character a forward conversion escapes
mergeInto(LibraryManager.library, {
  varuroru_open_input: function (name) {
    return Module['openInput'](UTF8ToString(name)) ? 1 : 0;
  },
  varuroru_read: function (buffer, size) {
    return Module['readInput'](HEAPU8.subarray(buffer, buffer + size));
  },
  varuroru_write: function (stream, bytes, size) {
    return Module['writeOutput'](stream, HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
  },
  varuroru_escaped: function (codepoint) {
    Module['escaped'](codepoint);
  },
});

# Prints the size of the page and of the WebAssembly module inlined in it.
#   cmake -DPAGE=<varuroru.html> -DMODULE=<varuroru.js> -P print-size.cmake
file(SIZE ${PAGE} page_size)
file(READ ${MODULE} module_text)
# The module begins with the WebAssembly magic, "\0asm", AGFzbQ in base64.
string(REGEX MATCH "base64,(AGFzbQ[A-Za-z0-9+/]*)(=*)" found "${module_text}")
if(NOT found)
  message(FATAL_ERROR "${MODULE} holds no inlined WebAssembly module")
endif()
string(LENGTH "${CMAKE_MATCH_1}" digits)
string(LENGTH "${CMAKE_MATCH_2}" padding)
math(EXPR wasm_size "(${digits} + ${padding}) / 4 * 3 - ${padding}")
message(STATUS "varuroru.html: ${page_size} bytes, of which the WebAssembly module ${wasm_size} bytes")

# Prints the size of the .COM; with LIMIT set, fails when it is larger.
# cmake -DCOM=path/VARURORU.COM [-DLIMIT=bytes] -P print-size.cmake
file(SIZE "${COM}" size)
message("VARURORU.COM: ${size} bytes")
if(DEFINED LIMIT AND size GREATER LIMIT)
  message(FATAL_ERROR "VARURORU.COM is ${size} bytes, more than its budget of ${LIMIT}")
endif()

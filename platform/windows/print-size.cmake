# Prints the size of the Windows program.
# cmake -DFILE=path/varuroru.exe -P print-size.cmake
file(SIZE "${FILE}" size)
message("varuroru.exe: ${size} bytes")

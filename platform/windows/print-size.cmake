# Prints the size of a Windows program.
# cmake -DFILE=path/varuroru.exe -P print-size.cmake
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
message("${name}: ${size} bytes")

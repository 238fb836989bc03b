# Prints the size of the .COM beside its budget of 8,192 bytes, and what
# is left of it: the figure each build of the DOS program gives, and the
# one place the budget is written. With CHECK set, fails when it is over.
# cmake -DCOM=path/VARURORU.COM [-DCHECK=ON] -P print-size.cmake
set(budget 8192)
file(SIZE "${COM}" size)
math(EXPR spare "${budget} - ${size}")
message("VARURORU.COM: ${size} bytes of its budget of ${budget}, ${spare} to spare")
if(CHECK AND size GREATER budget)
  message(FATAL_ERROR "VARURORU.COM is ${size} bytes, more than its budget of ${budget}")
endif()

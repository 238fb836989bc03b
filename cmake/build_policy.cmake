# Which foreign builds are made (cmake/foreign_builds.cmake).
#
# One policy for all: VARURORU_BUILD_<NAME> is AUTO, ON or OFF, or another
# of CMake's words for true or false; any other value fails the
# configuration. AUTO builds it where its toolchain is found, and says
# which were left out; ON fails the configuration without it, or without
# what its tests run it on when the tests are built; OFF leaves it out.

set(VARURORU_LEFT_OUT)

# varuroru_foreign_choice(<NAME> <description> <missing toolchain> <missing launcher>)
# Decides whether the foreign build NAME is made: sets VARURORU_FOREIGN_<NAME>
# in the caller. The missing lists name what is not found, empty when all is.
function(varuroru_foreign_choice name description missing_toolchain missing_launcher)
  set(option VARURORU_BUILD_${name})
  set(${option} AUTO CACHE STRING "Build ${description}: AUTO (where its toolchain is found), ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  set(value "${${option}}")
  string(TOUPPER "${value}" value)
  # Anything else, a misspelt word above all, would silently be taken for
  # ON (any string CMake does not know as false is true) or OFF.
  if(NOT value MATCHES "^(AUTO|ON|YES|TRUE|Y|1|OFF|NO|FALSE|N|0|IGNORE|NOTFOUND|.*-NOTFOUND|)$")
    message(FATAL_ERROR "${option} is '${${option}}': it takes AUTO, ON or OFF.")
  endif()
  set(build OFF)
  if(value STREQUAL "AUTO")
    if(missing_toolchain)
      list(JOIN missing_toolchain ", " missing_toolchain)
      set(VARURORU_LEFT_OUT ${VARURORU_LEFT_OUT} "${description} (no ${missing_toolchain})" PARENT_SCOPE)
    else()
      set(build ON)
    endif()
  elseif(${option})
    set(missing ${missing_toolchain})
    if(VARURORU_BUILD_TESTS)
      list(APPEND missing ${missing_launcher})
    endif()
    if(missing)
      list(JOIN missing ", " missing)
      message(FATAL_ERROR "${description} needs ${missing}: run tools/install-deps, or configure with "
                          "-D${option}=OFF to build without it.")
    endif()
    set(build ON)
  endif()
  set(VARURORU_FOREIGN_${name} ${build} PARENT_SCOPE)
endfunction()

# Says which foreign builds AUTO left out, and why.
function(varuroru_say_left_out)
  if(VARURORU_LEFT_OUT)
    list(JOIN VARURORU_LEFT_OUT "; " left_out)
    message(STATUS "Left out, their toolchains not found: ${left_out}")
  endif()
endfunction()

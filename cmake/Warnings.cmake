# Strict warnings for the project's own targets; -Werror when ZOLVEK_WERROR is on (CI).
option(ZOLVEK_WERROR "Treat warnings as errors" OFF)

function(zolvek_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(ZOLVEK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

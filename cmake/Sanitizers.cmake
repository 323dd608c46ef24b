# ZOLVEK_SANITIZE=ON builds everything with AddressSanitizer (LeakSanitizer included) and UBSan.
option(ZOLVEK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ZOLVEK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis misreads the instrumented code (std::variant, std::string) and warns of
  # uninitialised members that are not; the ordinary build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

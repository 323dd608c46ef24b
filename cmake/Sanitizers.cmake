# ZOLVEK_SANITIZE=ON builds everything with AddressSanitizer (LeakSanitizer included) and UBSan.
option(ZOLVEK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ZOLVEK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

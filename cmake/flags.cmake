# Pinned floating point: physics must give the same poses bit for bit on the same binary, so no
# -ffast-math and no -march=native; -ffp-contract=off keeps the compiler from fusing multiply-adds.
set(HR_FP_FLAGS -fno-fast-math -ffp-contract=off)

function(hr_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic ${HR_FP_FLAGS})
  if(HR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(HR_SANITIZE AND HR_TSAN)
  message(FATAL_ERROR "HR_SANITIZE and HR_TSAN cannot be combined: ThreadSanitizer runs on its own")
endif()
if(HR_TSAN)
  # The threads: assets built while the window opens, the mixer's callback thread, the link opener's.
  # g++ 12 sees overlapping copies in std::string moves under this instrumentation that are not there.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-restrict)
  add_link_options(-fsanitize=thread)
endif()

if(HR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(HR_SANITIZE OR HR_TSAN)
  # Every program gets the options the sanitizers need on this compiler (see the file).
  add_library(hr_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.c)
  link_libraries(hr_sanitizer_options)
endif()

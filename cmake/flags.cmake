# Pinned floating point: physics must give the same poses bit for bit on the same binary, so no
# -ffast-math and no -march=native; -ffp-contract=off keeps the compiler from fusing multiply-adds.
set(HR_FP_FLAGS -fno-fast-math -ffp-contract=off)

function(hr_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic ${HR_FP_FLAGS})
  if(HR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(HR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

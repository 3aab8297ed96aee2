# Shared settings for every target of our own.

# Warnings as errors on our code only.
function(glimmora_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# The pattern maths must round exactly as written: no fused multiply-add,
# no reassociation. Applied to every source that evaluates a formula.
set(GLIMMORA_EXACT_FP_FLAGS -ffp-contract=off -fno-fast-math)

# Error reports name source files relative to the repository root, never
# with a path of the build machine.
function(glimmora_relative_file_macro target)
  target_compile_options(${target} PRIVATE
    "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
endfunction()

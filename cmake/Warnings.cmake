# Warnings are errors in our own code; third-party headers come in as system includes.
add_compile_options(-Wall -Wextra -Wpedantic -Werror)
# g++ 12 reports -Wrestrict inside libstdc++'s own string code at -O2 and above (GCC bug 105329),
# which would fail every optimised build with tests; the warning stays on where it is reliable.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

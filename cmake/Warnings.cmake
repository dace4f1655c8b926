# Warnings are errors in our own code; third-party headers come in as system includes.
add_compile_options(-Wall -Wextra -Wpedantic -Werror)

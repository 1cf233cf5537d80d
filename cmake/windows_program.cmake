# Windows programs built with the mingw-w64 cross-compiler (the wine
# starter, the Windows test launcher). Without the cross-compiler they are
# left out (also with -DQUORIN_MINGW_CC=OFF); QUORIN_WINDOWS_PROGRAMS tells
# whether they are built.
find_program(QUORIN_MINGW_CC NAMES x86_64-w64-mingw32-gcc x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc-win32)
if(QUORIN_MINGW_CC)
  set(QUORIN_WINDOWS_PROGRAMS ON)
else()
  set(QUORIN_WINDOWS_PROGRAMS OFF)
endif()

# quorin_add_windows_program(target output SOURCES file... [LIBRARIES name...]):
# builds output (a full path) from C sources with wmain as entry point.
function(quorin_add_windows_program target output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(sources ${ARG_SOURCES})
  set(libraries ${ARG_LIBRARIES})
  list(TRANSFORM libraries PREPEND -l)
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QUORIN_MINGW_CC} -municode -O2 -Wall -Wextra -Werror -static -s -o ${output} ${sources} ${libraries}
    DEPENDS ${sources}
    COMMENT "Cross-compiling ${target} for Windows"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# Resources of a program, from its one .rc file, on both platforms.
#
#   add_program_resources(target rcfile [DEPENDS file...])
#     windows: an OBJECT library with the .rc compiled by the RC language (windres), so the
#              program's image carries the resources as Windows expects them.
#     host:    hostwin_embed_rc(target rcfile ...).
#
#   hostwin_embed_rc(target rcfile [DEPENDS file...])
#     Compiles the .rc to a .res with windres, turns the .res into a C++ source whose static
#     initialiser hands the bytes to hostwin_register_module_resources, and builds that source as
#     an OBJECT library: an object linked directly is never dropped by the linker, whereas one
#     that nothing refers to would be left out of a static library.
#
# Both look for included files in the .rc's own folder. Files the .rc pulls in (icons, bitmaps,
# headers) in that folder are dependencies automatically; name others with DEPENDS.
#
# Run as a script (cmake -DRES=... -DOUT=... -DSOURCE_NAME=... -P EmbedResources.cmake), this
# file writes the generated C++ source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${RES}" hex HEX)
  file(SIZE "${RES}" size)
  # Sixteen bytes a line keeps the file readable and the compiler's lines short.
  string(REPEAT "[0-9a-f]" 32 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # The runtime's own image: a named array that the runtime's code refers to, so the linker
  # keeps it, and that is never taken for the program's resources.
  if(SYMBOL)
    file(WRITE "${OUT}.tmp"
"// Generated from ${SOURCE_NAME} by cmake/EmbedResources.cmake. Do not edit.
#include <cstddef>

alignas(4) extern const unsigned char ${SYMBOL}[${size}] = {
    ${bytes}
};
extern const std::size_t ${SYMBOL}_size = ${size};
")
    file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
    file(REMOVE "${OUT}.tmp")
    return()
  endif()
  file(WRITE "${OUT}.tmp"
"// Generated from ${SOURCE_NAME} by cmake/EmbedResources.cmake. Do not edit.
#include <hostwin/resources.h>

namespace {

alignas(4) const unsigned char kModuleResources[${size}] = {
    ${bytes}
};

// Runs before main, so the resources are there before the program's first call.
const struct Registration {
    Registration() {
        hostwin_register_module_resources(kModuleResources, sizeof kModuleResources);
    }
} registration;

} // namespace
")
  # Only a changed image touches the source, so an unchanged .res recompiles nothing.
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

include_guard(GLOBAL)

function(_resource_inputs out rcfile)
  get_filename_component(dir "${rcfile}" DIRECTORY)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.ico" "${dir}/*.cur" "${dir}/*.bmp"
       "${dir}/*.dlg")
  set(${out} "${rcfile};${found}" PARENT_SCOPE)
endfunction()

function(hostwin_embed_rc target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(rcfile "${rcfile}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(rcdir "${rcfile}" DIRECTORY)
  get_filename_component(rcname "${rcfile}" NAME_WE)
  _resource_inputs(inputs "${rcfile}")

  if(NOT HOSTWIN_WINDRES)
    find_program(HOSTWIN_WINDRES NAMES x86_64-w64-mingw32-windres i686-w64-mingw32-windres windres
                 DOC "resource compiler that writes .res files")
  endif()
  if(NOT HOSTWIN_WINDRES)
    message(FATAL_ERROR "windres not found: install the MinGW-w64 cross toolchain "
                        "(Debian packages binutils-mingw-w64 and gcc-mingw-w64)")
  endif()

  set(outdir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(res "${outdir}/${rcname}.res")
  set(cpp "${outdir}/${rcname}_res.cpp")
  add_custom_command(
    OUTPUT "${res}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${outdir}"
    COMMAND "${HOSTWIN_WINDRES}" -O res -I "${rcdir}" -i "${rcfile}" -o "${res}"
    DEPENDS ${inputs} ${arg_DEPENDS}
    WORKING_DIRECTORY "${rcdir}"
    COMMENT "Compiling resources ${rcname}.rc"
    VERBATIM)
  add_custom_command(
    OUTPUT "${cpp}"
    COMMAND "${CMAKE_COMMAND}" -DRES=${res} -DOUT=${cpp} -DSOURCE_NAME=${rcname}.rc
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${res}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding resources ${rcname}.res"
    VERBATIM)

  add_library(${target} OBJECT "${cpp}")
  target_link_libraries(${target} PRIVATE hostwin)
  # The compiled image, for tests that take it apart.
  set_target_properties(${target} PROPERTIES RESOURCE_IMAGE "${res}")
endfunction()

# hostwin_runtime_rc(target rcfile SYMBOL name): the runtime's own resources, compiled into
# `target` as the array `name` (and `name_size`).
function(hostwin_runtime_rc target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYMBOL" "")
  get_filename_component(rcfile "${rcfile}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(rcdir "${rcfile}" DIRECTORY)
  get_filename_component(rcname "${rcfile}" NAME_WE)
  _resource_inputs(inputs "${rcfile}")
  if(NOT HOSTWIN_WINDRES)
    find_program(HOSTWIN_WINDRES NAMES x86_64-w64-mingw32-windres i686-w64-mingw32-windres windres
                 DOC "resource compiler that writes .res files")
  endif()
  set(outdir "${CMAKE_CURRENT_BINARY_DIR}/${target}_rc")
  set(res "${outdir}/${rcname}.res")
  set(cpp "${outdir}/${rcname}_res.cpp")
  add_custom_command(
    OUTPUT "${res}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${outdir}"
    COMMAND "${HOSTWIN_WINDRES}" -O res -I "${rcdir}" -i "${rcfile}" -o "${res}"
    DEPENDS ${inputs}
    WORKING_DIRECTORY "${rcdir}"
    COMMENT "Compiling resources ${rcname}.rc"
    VERBATIM)
  add_custom_command(
    OUTPUT "${cpp}"
    COMMAND "${CMAKE_COMMAND}" -DRES=${res} -DOUT=${cpp} -DSOURCE_NAME=${rcname}.rc
            -DSYMBOL=${arg_SYMBOL} -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${res}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding resources ${rcname}.res"
    VERBATIM)
  target_sources(${target} PRIVATE "${cpp}")
endfunction()

function(add_program_resources target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  if(VELMORA_PLATFORM STREQUAL "host")
    hostwin_embed_rc(${target} "${rcfile}" DEPENDS ${arg_DEPENDS})
    return()
  endif()
  get_filename_component(rcfile "${rcfile}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(rcdir "${rcfile}" DIRECTORY)
  _resource_inputs(inputs "${rcfile}")
  list(REMOVE_ITEM inputs "${rcfile}")
  add_library(${target} OBJECT "${rcfile}")
  target_include_directories(${target} PRIVATE "${rcdir}")
  # windres reports no dependencies, so name them: a new icon must rebuild the program.
  set_source_files_properties("${rcfile}" PROPERTIES OBJECT_DEPENDS "${inputs};${arg_DEPENDS}")
endfunction()

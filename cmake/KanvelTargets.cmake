# Collects the .cpp files of the given folders (relative to the source root).
function(kanvel_glob_sources out)
  set(files "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(NOT files)
    # A layer that is still empty keeps its target so the layering stays visible.
    set(placeholder ${PROJECT_BINARY_DIR}/empty_${out}.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// This layer has no sources yet.\n")
    endif()
    set(files ${placeholder})
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Unity builds: a library's or test executable's sources are compiled a batch at a
# time, each batch one compiler run that includes its .cpp files, so the Qt and
# standard headers they share are parsed and their templates instantiated once per
# batch instead of once per file. The files of one batch share one translation unit:
# two files of a batch may not define the same name in an anonymous namespace or as a
# static function. A file that still does is skipped (compiled on its own) until the
# names are made distinct.
#
#   kanvel_unity(<target> [SKIP <file>...])
#       batches of KANVEL_UNITY_BATCH_SIZE of the target's sources, in their order
#   kanvel_unity_groups(<target>)
#       batches made by kanvel_unity_group_sources only (the test executables: one
#       folder's files per batch, so only names within a folder must differ)
#   kanvel_unity_group_sources(<target> <name> <source>...)
#       the sources in batches of KANVEL_UNITY_BATCH_SIZE named <name>_1, <name>_2 ...
#   kanvel_unity_skip(<target> <file>...)
#       the files compiled on their own
# Files are given relative to the project root; sources as the target lists them.
function(kanvel_unity target)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  if(NOT KANVEL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KANVEL_UNITY_BATCH_SIZE})
  kanvel_unity_options(${target})
  kanvel_unity_skip(${target} ${ARG_SKIP})
endfunction()

function(kanvel_unity_groups target)
  if(NOT KANVEL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  kanvel_unity_options(${target})
endfunction()

function(kanvel_unity_group_sources target name)
  if(NOT KANVEL_UNITY)
    return()
  endif()
  set(batch 0)
  set(count ${KANVEL_UNITY_BATCH_SIZE})
  foreach(source IN LISTS ARGN)
    if(count EQUAL KANVEL_UNITY_BATCH_SIZE)
      math(EXPR batch "${batch} + 1")
      set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${name}_${batch})
  endforeach()
endfunction()

function(kanvel_unity_skip target)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      message(WARNING "kanvel_unity_skip(${target}): ${file} does not exist")
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Inside a batch every file is an included one, and GCC takes a class with a base from
# an anonymous namespace in an included file for one in a header.
function(kanvel_unity_options target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# The layers and the rule that holds them apart: every folder of src/ is one library
# whose include root holds its own folder alone, and a library sees the roots of the
# libraries it links and nothing else, so a header of a higher layer (or of a peer
# it does not link) is simply not found.
#
#   kanvel_layer(<folder> [SOURCES_FROM <folder>...] [LINKS <layer>...])
#       makes the library kanvel_<folder> of src/<folder>/*.cpp, links it PUBLIC to the
#       libraries of the layers named (their roots become visible to it and to every
#       layer above it) and records what it sees for the checks below.
#   kanvel_check_layers()
#       holds the build to the rule KANVEL_MAY_SEE_<folder> (the layers each may see),
#       at configure time: no source of a layer names a header of a layer it may not
#       see, and for every layer and every layer it may not see, a probe compiled with
#       exactly the include folders the layer's links give it finds none of that
#       layer's headers (so a wrong link is caught as well as a wrong include). The core layers' probes include the module-prefixed Qt
#       widget and GUI headers too, and geometry's any Qt header at all.

# A layer's include root: <build>/layers/<folder>/<folder> links to src/<folder>.
function(kanvel_layer_include_root target scope folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# Qt Core for the core layers without the Qt include root, which would reach the
# headers of every Qt module (<QtWidgets/QWidget> compiles wherever Qt Core does): a
# root of our own holds QtCore alone. Linked as Qt6::Core, but its include folders
# are not passed on.
function(kanvel_make_qtcore_target)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(platform_dirs Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
  set(module_dir "")
  foreach(dir IN LISTS core_dirs)
    if(dir MATCHES "/QtCore$")
      set(module_dir ${dir})
    endif()
  endforeach()
  if(NOT module_dir)
    message(FATAL_ERROR "Qt6::Core names no QtCore include folder: ${core_dirs}")
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/qtcore)
  if(NOT EXISTS ${root}/QtCore)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${module_dir} ${root}/QtCore SYMBOLIC)
  endif()
  set(mkspecs "")
  foreach(dir IN LISTS platform_dirs)
    if(dir MATCHES "mkspecs")
      list(APPEND mkspecs ${dir})
    endif()
  endforeach()
  add_library(kanvel_qtcore INTERFACE)
  target_include_directories(kanvel_qtcore SYSTEM INTERFACE ${module_dir} ${root} ${mkspecs})
  target_compile_definitions(kanvel_qtcore INTERFACE QT_CORE_LIB $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_compile_features(kanvel_qtcore INTERFACE cxx_std_17)
  target_link_libraries(kanvel_qtcore INTERFACE $<LINK_ONLY:Qt6::Core>)
  set_property(GLOBAL PROPERTY KANVEL_QTCORE_DIRS ${module_dir} ${root} ${mkspecs})
endfunction()

# Records what a layer links (other layers) and the outside include folders it sees
# (Qt's); what it sees in all is worked out by the checks, over the whole graph.
function(kanvel_layer_sees folder)
  cmake_parse_arguments(ARG "" "" "LINKS;DIRS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KANVEL_LAYER_LINKS_${folder} ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY KANVEL_LAYER_DIRS_${folder} ${PROJECT_BINARY_DIR}/layers/${folder} ${ARG_DIRS})
  get_property(layers GLOBAL PROPERTY KANVEL_LAYERS)
  if(NOT folder IN_LIST layers)
    set_property(GLOBAL APPEND PROPERTY KANVEL_LAYERS ${folder})
  endif()
endfunction()

# The include folders a layer sees: its own and those of every layer it links,
# transitively.
function(kanvel_layer_seen_dirs folder out)
  set(pending ${folder})
  set(done "")
  set(dirs "")
  while(pending)
    list(POP_FRONT pending layer)
    if(layer IN_LIST done)
      continue()
    endif()
    list(APPEND done ${layer})
    get_property(layer_dirs GLOBAL PROPERTY KANVEL_LAYER_DIRS_${layer})
    get_property(layer_links GLOBAL PROPERTY KANVEL_LAYER_LINKS_${layer})
    list(APPEND dirs ${layer_dirs})
    list(APPEND pending ${layer_links})
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(kanvel_layer folder)
  cmake_parse_arguments(ARG "" "" "LINKS;SOURCES_FROM" ${ARGN})
  kanvel_glob_sources(sources src/${folder} ${ARG_SOURCES_FROM})
  add_library(kanvel_${folder} STATIC ${sources})
  kanvel_layer_include_root(kanvel_${folder} PUBLIC ${folder})
  set(links "")
  foreach(link IN LISTS ARG_LINKS)
    list(APPEND links kanvel_${link})
  endforeach()
  target_link_libraries(kanvel_${folder} PUBLIC ${links} PRIVATE kanvel_warnings)
  kanvel_layer_sees(${folder} LINKS ${ARG_LINKS})
endfunction()

# What a layer sees beyond its links (Qt's include folders); recorded for the probes.
function(kanvel_layer_sees_too folder)
  set_property(GLOBAL APPEND PROPERTY KANVEL_LAYER_DIRS_${folder} ${ARGN})
endfunction()

# One header of a folder of src/, to include in a probe.
function(kanvel_some_header folder out)
  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  list(SORT headers)
  list(GET headers 0 first)
  set(${out} ${first} PARENT_SCOPE)
endfunction()

function(kanvel_check_layers)
  get_property(layers GLOBAL PROPERTY KANVEL_LAYERS)
  set(failures "")

  # 1. The sources: every quoted include of a layer's folder names a folder it may see.
  foreach(folder IN LISTS layers)
    set(may_see ${folder} ${KANVEL_MAY_SEE_${folder}})
    file(GLOB files ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
                    ${PROJECT_SOURCE_DIR}/src/${folder}/*.inc)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target_folder "${line}")
        if(NOT target_folder IN_LIST may_see AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${target_folder})
          file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
          string(STRIP "${line}" line)
          list(APPEND failures "${shown}: ${line} (${folder} may not see ${target_folder})")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # 2. The include roots: a probe per layer and per folder it must not see.
  set(probe_dir ${PROJECT_BINARY_DIR}/layer_probes)
  file(MAKE_DIRECTORY ${probe_dir})
  set(probes 0)
  foreach(folder IN LISTS layers)
    kanvel_layer_seen_dirs(${folder} seen)
    set(flags "")
    foreach(dir IN LISTS seen)
      list(APPEND flags -I${dir})
    endforeach()
    set(forbidden "")
    foreach(other IN LISTS layers)
      if(NOT other STREQUAL folder AND NOT other IN_LIST KANVEL_MAY_SEE_${folder})
        kanvel_some_header(${other} header)
        list(APPEND forbidden "\"${header}\"")
      endif()
    endforeach()
    get_property(core_layers GLOBAL PROPERTY KANVEL_CORE_LAYERS)
    if(folder IN_LIST core_layers)
      list(APPEND forbidden "<QtWidgets/QWidget>" "<QtGui/QImage>" "<QWidget>")
    endif()
    if(folder STREQUAL "geometry")
      list(APPEND forbidden "<QtCore/QString>" "<QString>")
    endif()
    foreach(include IN LISTS forbidden)
      math(EXPR probes "${probes} + 1")
      set(probe ${probe_dir}/${folder}_${probes}.cpp)
      # Whether the header is found, not whether it compiles alone.
      file(WRITE ${probe} "#if __has_include(${include})\n#error reachable\n#endif\n")
      execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -E ${flags} ${probe}
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
      if(NOT result EQUAL 0)
        list(APPEND failures "src/${folder} can include ${include}: its include folders reach a layer it must not see")
      endif()
    endforeach()
  endforeach()

  if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "Includes against the layering:\n  ${shown}")
  endif()
  message(STATUS "Layers checked: ${probes} forbidden includes refused")
endfunction()

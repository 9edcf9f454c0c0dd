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
#       The plug-ins are held the same way to KANVEL_MAY_SEE_plugins, which names
#       headers rather than folders: a plug-in sees its own folder and those headers
#       alone. No include anywhere in src/ climbs with "..": it would reach past the
#       include roots.
#   kanvel_plugin_include_roots(<target> <scope> <plug-in folder>)
#       gives a plug-in library its include roots: one holding the headers of
#       KANVEL_MAY_SEE_plugins, each linked alone, and one holding its own folder.

# A layer's include root: <build>/layers/<folder>/<folder> links to src/<folder>.
function(kanvel_layer_include_root target scope folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A root of single headers: <root>/<path> links to src/<path> for each path given,
# and nothing else is in it (it is made anew at every configure, so a header taken
# off the list is gone too).
function(kanvel_header_root root)
  if(IS_SYMLINK ${root})
    file(REMOVE ${root})
  elseif(IS_DIRECTORY ${root})
    file(GLOB_RECURSE old LIST_DIRECTORIES true ${root}/*)
    foreach(entry IN LISTS old)
      if(IS_SYMLINK ${entry})
        file(REMOVE ${entry})
      endif()
    endforeach()
    file(REMOVE_RECURSE ${root})
  endif()
  foreach(header IN LISTS ARGN)
    get_filename_component(dir ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${header} ${root}/${header} SYMBOLIC)
  endforeach()
endfunction()

# The plug-ins' roots: what they may use of the program, and each one's own folder.
function(kanvel_plugin_root_dirs plugin out)
  set(own ${PROJECT_BINARY_DIR}/layers/plugin_${plugin})
  if(NOT EXISTS ${own}/plugins/${plugin})
    file(MAKE_DIRECTORY ${own}/plugins)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/plugins/${plugin} ${own}/plugins/${plugin} SYMBOLIC)
  endif()
  set(${out} ${PROJECT_BINARY_DIR}/layers/plugin_api ${own} PARENT_SCOPE)
endfunction()

function(kanvel_plugin_include_roots target scope plugin)
  kanvel_plugin_root_dirs(${plugin} roots)
  target_include_directories(${target} ${scope} ${roots})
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
  set(first "")
  if(headers)
    list(SORT headers)
    list(GET headers 0 first)
  endif()
  set(${out} ${first} PARENT_SCOPE)
endfunction()

# Whether an include path is one of the allowed: a header named, or one in a folder
# named ("*" allows every folder).
function(kanvel_include_allowed path allowed out)
  set(ok FALSE)
  foreach(entry IN LISTS allowed)
    string(LENGTH "${entry}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(entry STREQUAL "*" OR path STREQUAL entry OR head STREQUAL "${entry}/")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# Checks the includes of the files given against the rule <rule> (the allowed
# entries above, what <who> may see), appending a line per fault, naming the file,
# the include and the rule, to the list named by <failures_var>: an include that
# climbs with ".." (found relative to the file, or through a root's link, it would
# reach past the roots), and a quoted include of a folder of src/ it may not see.
function(kanvel_check_includes files who rule allowed failures_var)
  set(failures ${${failures_var}})
  list(JOIN allowed ", " allowed_shown)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    get_filename_component(file_dir ${file} DIRECTORY)
    file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" path "${line}")
      string(STRIP "${line}" line)
      if(path MATCHES "(^|/)\\.\\.(/|$)")
        # Through a root's link, <folder>/.. is src/ itself.
        set(base ${file_dir})
        string(REGEX REPLACE "/.*" "" first "${path}")
        if(first AND NOT first STREQUAL ".." AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${first})
          set(base ${PROJECT_SOURCE_DIR}/src)
        endif()
        get_filename_component(reached ${path} ABSOLUTE BASE_DIR ${base})
        file(RELATIVE_PATH from_src ${PROJECT_SOURCE_DIR}/src ${reached})
        set(why "no include climbs with ..")
        if(NOT from_src MATCHES "^\\.\\.")
          kanvel_include_allowed("${from_src}" "${allowed}" ok)
          if(ok)
            set(why "${why}: this one reaches src/${from_src}")
          else()
            set(why "${why}: this one reaches src/${from_src}, which ${who} may not see by ${rule} (${allowed_shown})")
          endif()
        endif()
        list(APPEND failures "${shown}: ${line} (${why})")
        continue()
      endif()
      if(NOT line MATCHES "include[ \t]*\"" OR NOT path MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" target_folder "${path}")
      if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${target_folder})
        continue()
      endif()
      kanvel_include_allowed("${path}" "${allowed}" ok)
      if(NOT ok)
        list(APPEND failures "${shown}: ${line} (${who} may not see ${path} by ${rule}: ${allowed_shown})")
      endif()
    endforeach()
  endforeach()
  set(${failures_var} ${failures} PARENT_SCOPE)
endfunction()

# A probe per forbidden include, compiled with the include flags given: the include
# must not be found. Counts the probes in <count_var>, appends faults to <failures_var>.
function(kanvel_probe_includes who flags forbidden count_var failures_var)
  set(probes ${${count_var}})
  set(failures ${${failures_var}})
  set(probe_dir ${PROJECT_BINARY_DIR}/layer_probes)
  foreach(include IN LISTS forbidden)
    math(EXPR probes "${probes} + 1")
    string(MAKE_C_IDENTIFIER "${who}" stem)
    set(probe ${probe_dir}/${stem}_${probes}.cpp)
    # Whether the header is found, not whether it compiles alone.
    file(WRITE ${probe} "#if __has_include(${include})\n#error reachable\n#endif\n")
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -E ${flags} ${probe}
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
      list(APPEND failures "${who} can include ${include}: its include folders reach a header it must not see")
    endif()
  endforeach()
  set(${count_var} ${probes} PARENT_SCOPE)
  set(${failures_var} ${failures} PARENT_SCOPE)
endfunction()

function(kanvel_check_layers)
  get_property(layers GLOBAL PROPERTY KANVEL_LAYERS)
  set(failures "")

  # 1. The sources: every quoted include of a layer's folder names a folder it may
  # see, every quoted include of a plug-in its own folder or a header it may see,
  # and no include climbs with "..".
  foreach(folder IN LISTS layers)
    set(allowed ${folder})
    foreach(seen IN LISTS KANVEL_MAY_SEE_${folder})
      if(seen STREQUAL "plugins")
        list(APPEND allowed ${KANVEL_PLUGIN_INTERFACE})
      else()
        list(APPEND allowed ${seen})
      endif()
    endforeach()
    file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
                            ${PROJECT_SOURCE_DIR}/src/${folder}/*.inc)
    kanvel_check_includes("${files}" ${folder} KANVEL_MAY_SEE_${folder} "${allowed}" failures)
  endforeach()
  file(GLOB plugin_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/src/plugins/*)
  set(plugins "")
  foreach(dir IN LISTS plugin_dirs)
    if(IS_DIRECTORY ${dir})
      get_filename_component(plugin ${dir} NAME)
      list(APPEND plugins ${plugin})
      file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.cpp ${dir}/*.inc)
      kanvel_check_includes("${files}" "the plug-in ${plugin}" "its folder and KANVEL_MAY_SEE_plugins" "plugins/${plugin};${KANVEL_MAY_SEE_plugins}" failures)
    endif()
  endforeach()
  # The plug-ins' shared headers are held to what every plug-in may see.
  file(GLOB files ${PROJECT_SOURCE_DIR}/src/plugins/*.h)
  kanvel_check_includes("${files}" "a plug-in" KANVEL_MAY_SEE_plugins "${KANVEL_MAY_SEE_plugins}" failures)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/app/*.h ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
  kanvel_check_includes("${files}" app "the top of the layers" "*" failures)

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
    # Of the plug-ins' folder, the program sees the interface header alone.
    list(APPEND forbidden "\"plugins/filtersupport.h\"")
    foreach(plugin IN LISTS plugins)
      kanvel_some_header(plugins/${plugin} header)
      if(header)
        list(APPEND forbidden "\"${header}\"")
      endif()
    endforeach()
    kanvel_probe_includes(src/${folder} "${flags}" "${forbidden}" probes failures)
  endforeach()

  # The plug-ins: with their roots, no header of a layer (but the helpers named for
  # them) and none of another plug-in is found.
  foreach(plugin IN LISTS plugins)
    kanvel_plugin_root_dirs(${plugin} roots)
    set(flags "")
    foreach(dir IN LISTS roots)
      list(APPEND flags -I${dir})
    endforeach()
    set(forbidden "")
    foreach(other IN LISTS layers)
      file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${other}/*.h)
      list(SORT headers)
      foreach(header IN LISTS headers)
        if(NOT header IN_LIST KANVEL_MAY_SEE_plugins)
          list(APPEND forbidden "\"${header}\"")
          break()
        endif()
      endforeach()
    endforeach()
    foreach(other IN LISTS plugins)
      kanvel_some_header(plugins/${other} header)
      if(header AND NOT other STREQUAL plugin)
        list(APPEND forbidden "\"${header}\"")
      endif()
    endforeach()
    kanvel_probe_includes("src/plugins/${plugin}" "${flags}" "${forbidden}" probes failures)
  endforeach()

  if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "Includes against the layering:\n  ${shown}")
  endif()
  message(STATUS "Layers checked: ${probes} forbidden includes refused")
endfunction()

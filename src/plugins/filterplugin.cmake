# kanvel_add_filter_plugin(<target> OUTPUT_NAME <file name without .so> SOURCES ...)
# A glyph filter library: a loadable module named <OUTPUT_NAME>.so in the Filter
# folder beside the program, exporting only the FLT_ functions (hidden visibility
# plus a version script), with no undefined symbol left for the host to supply.
# Installed into the Filter folder beside the installed program.
include_guard(GLOBAL)

function(kanvel_add_filter_plugin target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${KANVEL_FILTER_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/plugins/filterexports.map)
  # Its own folder and the headers of the program meant for plug-ins, nothing else.
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kanvel_plugin_include_roots(${target} PRIVATE ${folder})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/plugins/filterexports.map
    -Wl,--no-undefined)
  target_link_libraries(${target} PRIVATE kanvel_warnings)
  install(TARGETS ${target} LIBRARY DESTINATION ${KANVEL_INSTALL_PROGRAM_DIR}/Filter)
endfunction()

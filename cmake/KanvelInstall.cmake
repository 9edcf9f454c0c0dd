# `cmake --install <build> [--prefix P]` (DESTDIR honoured): the program as it runs
# from the build tree, in one folder, and what the desktop needs to offer it.
#
#   <prefix>/lib/kanvel/            (KANVEL_INSTALL_PROGRAM_DIR) the real executable,
#                                   kanvel_jscript.so, Filter/, System/, Kanvelマクロ/,
#                                   help/ (the manual): the program finds each beside
#                                   its own real location
#   <prefix>/bin/kanvel             a relative link to the executable
#   <prefix>/share/applications/    the desktop entry
#   <prefix>/share/icons/hicolor/   the icon at each size the program draws it
#   <prefix>/share/mime/packages/   the type of gaiji fonts (.tte)
#
# The filter plug-ins and the template fonts are installed where they are built
# (src/plugins/filterplugin.cmake, tools/maketemplates/CMakeLists.txt).

set(KANVEL_DESKTOP_ID org.kanvel.Kanvel)
set(KANVEL_DESKTOP_SOURCE ${PROJECT_SOURCE_DIR}/res/desktop)

install(TARGETS kanvel kanvel-macrohost RUNTIME DESTINATION ${KANVEL_INSTALL_PROGRAM_DIR})
install(TARGETS kanvel_jscript_module LIBRARY DESTINATION ${KANVEL_INSTALL_PROGRAM_DIR})
install(FILES ${KANVEL_SAMPLE_MACROS} DESTINATION "${KANVEL_INSTALL_PROGRAM_DIR}/Kanvelマクロ")

# bin/kanvel: a relative link, so that the installed tree can be moved as a whole
# (the program follows it to its real folder).
file(RELATIVE_PATH kanvel_link_target /prefix/bin /prefix/${KANVEL_INSTALL_PROGRAM_DIR}/kanvel)
set(kanvel_link ${PROJECT_BINARY_DIR}/install/bin/kanvel)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install/bin)
file(CREATE_LINK ${kanvel_link_target} ${kanvel_link} SYMBOLIC)
install(FILES ${kanvel_link} DESTINATION bin)

install(FILES ${KANVEL_DESKTOP_SOURCE}/${KANVEL_DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${KANVEL_DESKTOP_SOURCE}/${KANVEL_DESKTOP_ID}.xml DESTINATION share/mime/packages)

# The icons, drawn at build time by the code that draws the window icon
# (glyphtool icon), as the icon theme lays them out.
set(kanvel_icon_root ${PROJECT_BINARY_DIR}/install/icons/hicolor)
set(kanvel_icon_stamp ${PROJECT_BINARY_DIR}/install/icons.stamp)
add_custom_command(
  OUTPUT ${kanvel_icon_stamp}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:glyphtool-widgets> icon ${KANVEL_DESKTOP_ID} ${kanvel_icon_root}
  COMMAND ${CMAKE_COMMAND} -E touch ${kanvel_icon_stamp}
  DEPENDS glyphtool-widgets
  COMMENT "Drawing the program's icons into ${kanvel_icon_root}"
  VERBATIM)
add_custom_target(kanvel_icons ALL DEPENDS ${kanvel_icon_stamp})
install(DIRECTORY ${kanvel_icon_root} DESTINATION share/icons)

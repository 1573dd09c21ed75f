# cmake --install puts the programs and what they expect beside them into one program
# folder, <prefix>/lib/tavrin, with links in <prefix>/bin, and the desktop entry, the
# project files' MIME type, the icons, the manual pages and the shell completion where
# the system looks for them.
#
# Two components, one per package: "tools" (tvx and what a build needs beside it; no Qt)
# and "app" (the application, the reader and the desktop's files).
include(GNUInstallDirs)
set(TAVRIN_PROGRAM_DIR lib/tavrin)

install(TARGETS tvx RUNTIME DESTINATION ${TAVRIN_PROGRAM_DIR} COMPONENT tools)
install(FILES resources/program/expirationmessage.html DESTINATION ${TAVRIN_PROGRAM_DIR} COMPONENT tools)
install(FILES resources/program/Branding/qmark.gif DESTINATION ${TAVRIN_PROGRAM_DIR}/Branding COMPONENT tools)

# The manual pages go in compressed, as the system keeps them.
find_program(GZIP gzip REQUIRED)
set(TAVRIN_MAN_PAGES tvx)
if(TARGET Tavrin)
  list(APPEND TAVRIN_MAN_PAGES Tavrin TvxView.exe)
endif()
foreach(page ${TAVRIN_MAN_PAGES})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/resources/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/${page}.1 VERBATIM)
  list(APPEND TAVRIN_MAN_FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${TAVRIN_MAN_FILES})
install(FILES ${CMAKE_BINARY_DIR}/man/tvx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
install(FILES resources/completion/tvx DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT tools)

# Links in bin to the programs of the program folder, which find their files beside them.
function(tavrin_install_link program component)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${TAVRIN_PROGRAM_DIR}/${program}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)"
    COMPONENT ${component})
endfunction()
tavrin_install_link(tvx tools)

if(TARGET Tavrin)
  install(TARGETS Tavrin TvxView RUNTIME DESTINATION ${TAVRIN_PROGRAM_DIR} COMPONENT app)
  install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/TvxView.stripped DESTINATION ${TAVRIN_PROGRAM_DIR} COMPONENT app)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/HELP.TVX ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/HILFE.TVX
          DESTINATION ${TAVRIN_PROGRAM_DIR} COMPONENT app)
  tavrin_install_link(Tavrin app)
  tavrin_install_link(TvxView.exe app)
  install(FILES ${CMAKE_BINARY_DIR}/man/Tavrin.1.gz ${CMAKE_BINARY_DIR}/man/TvxView.exe.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)

  install(FILES resources/desktop/tavrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES resources/desktop/tavrin.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT app)
  install(FILES resources/desktop/tavrin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  foreach(size 16 32 48 64 128 256)
    install(FILES resources/desktop/icons/tavrin-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tavrin.png COMPONENT app)
  endforeach()
  install(FILES resources/desktop/tavrin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT app)
endif()

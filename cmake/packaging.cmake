# Debian packages from the install rules (scripts/package): "tavrin-tools" holds tvx and
# what a build needs beside it, "tavrin" the application, the reader and the desktop's
# files. Their dependencies come from the programs' libraries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VENDOR "The Tavrin authors")
set(CPACK_PACKAGE_CONTACT "The Tavrin authors <support@tavrin.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tavrin.example/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tavrin-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "builds Tavrin outputs from the command line\ntvx packs a folder of linked HTML pages into one self-contained file:\nit crawls from a start page, packs every page, picture, stylesheet and\nchosen extra file it reaches, and rewrites the references. It also\nchecks, lists and takes apart outputs. Without the tavrin package it\nbuilds data-only outputs.")

set(CPACK_DEBIAN_APP_PACKAGE_NAME tavrin)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "tavrin-tools (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_APP_DESCRIPTION
    "turns a folder of linked HTML pages into one self-contained file\nTavrin is a desktop program that packs a site into one file: a small\ndocument for its reader, or a program that shows itself. A wizard and an\noptions dialog make projects; the reader offers full-text search, a start\npassword, an expiry date and restrictions on copying and printing.")

set(CPACK_COMPONENTS_ALL tools)
if(TARGET Tavrin)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()

# Each package's copyright and changelog, where Debian keeps them.
foreach(component tools app)
  if(component STREQUAL "tools")
    set(package tavrin-tools)
  else()
    set(package tavrin)
  endif()
  if(component IN_LIST CPACK_COMPONENTS_ALL)
    configure_file(${CMAKE_SOURCE_DIR}/resources/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/${package}/copyright
                   @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/${package}/changelog
                   @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/${package}/changelog.gz
      COMMAND ${GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/debian/${package}/changelog
              > ${CMAKE_BINARY_DIR}/debian/${package}/changelog.gz
      DEPENDS ${CMAKE_BINARY_DIR}/debian/${package}/changelog VERBATIM)
    add_custom_target(changelog_${component} ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/${package}/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/debian/${package}/copyright
                  ${CMAKE_BINARY_DIR}/debian/${package}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endif()
endforeach()

include(CPack)

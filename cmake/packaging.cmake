# The Debian package, made by CPack from the install rules (./scripts/package.sh, or
# `cpack -G DEB` in the build folder): the binary, the desktop entry and the icons
# (resources/CMakeLists.txt), the kiosk session (its command, its own X client in libexec and the
# display managers' session entry), the man pages, the copyright file and the changelog.

install(TARGETS quintar RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/session/quintar-session DESTINATION bin)
# Run by the session alone, so not on PATH and with no man page of its own (quintar-session(1)
# describes it).
install(TARGETS quintar-status RUNTIME DESTINATION libexec/quintar)
install(FILES ${CMAKE_SOURCE_DIR}/session/quintar.desktop DESTINATION share/xsessions)

# The man page names this build's start address; it and the changelog ship gzip'd, as Debian
# wants them (-n: no name or time stamp in the header, so the bytes depend on the text alone).
set(QUINTAR_DOC_DIR ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_SOURCE_DIR}/resources/quintar.1 ${QUINTAR_DOC_DIR}/quintar.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/session/quintar-session.1 ${QUINTAR_DOC_DIR}/quintar-session.1
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog
               ${QUINTAR_DOC_DIR}/changelog.Debian @ONLY)
set(quintar_gzipped)
foreach(doc quintar.1 quintar-session.1 changelog.Debian)
  add_custom_command(OUTPUT ${QUINTAR_DOC_DIR}/${doc}.gz
    COMMAND sh -c "gzip -9n < '${QUINTAR_DOC_DIR}/${doc}' > '${QUINTAR_DOC_DIR}/${doc}.gz'"
    DEPENDS ${QUINTAR_DOC_DIR}/${doc}
    VERBATIM)
  list(APPEND quintar_gzipped ${QUINTAR_DOC_DIR}/${doc}.gz)
endforeach()
add_custom_target(quintar_package_docs ALL DEPENDS ${quintar_gzipped})

install(FILES ${QUINTAR_DOC_DIR}/quintar.1.gz ${QUINTAR_DOC_DIR}/quintar-session.1.gz
        DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright
              ${QUINTAR_DOC_DIR}/changelog.Debian.gz
        DESTINATION share/doc/quintar)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintar)
set(CPACK_PACKAGE_VENDOR "The Quintar authors")
set(CPACK_PACKAGE_CONTACT "Quintar maintainers <maintainers@quintar.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "locked-down desktop shell for one web site")
# Debian wants the extended description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "Quintar opens one fixed https address in a single maximized window that
shows only the page: no address bar, menus, tabs or context menu. Popups
load in the same window, a fixed set of keyboard shortcuts never reaches
the page, and no profile is kept on disk. It runs Debian's Chromium as its
engine, driven over a private pipe. A kiosk session for display managers
runs it alone on the display, with no window manager, shows a status
screen while it starts, keeps the screen on and the X server's own keys
off, and can start a fresh run after the kiosk has been idle.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The engine; the shared libraries of the binary come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS chromium)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GTK_IM_MODULE=ibus runs a bus of the shell's own for the engine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dbus-daemon)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

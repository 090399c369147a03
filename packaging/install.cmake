# What `make install` puts where, and the Debian package that `make deb` builds from the same
# rules. Paths are relative to the prefix (CMAKE_INSTALL_PREFIX, or --prefix of cmake --install).
include(GNUInstallDirs)

set(KORVAN_PACKAGE_NAME korvan-brix)

install(TARGETS korvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET brix)
    install(TARGETS brix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES man/korvan.1 man/brix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KORVAN_PACKAGE_NAME})
# Which licence each installed file is under, in Debian's machine-readable form.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KORVAN_PACKAGE_NAME})
install(FILES packaging/completion/korvan packaging/completion/brix
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# libkorvan: libkorvan.so.N with its links, libkorvan.a, the header, pkg-config's korvan.pc, and
# the CMake package that find_package(korvan) reads. Both describe the tree relative to
# themselves, so `cmake --install --prefix` and the package put them anywhere.
install(TARGETS korvan_shared korvan_static EXPORT korvanTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/korvan/korvan.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvan)
file(RELATIVE_PATH KORVAN_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KORVAN_PC_TO_PREFIX "${KORVAN_PC_TO_PREFIX}")
configure_file(packaging/korvan.pc.in korvan.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(KORVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/korvan)
install(EXPORT korvanTargets NAMESPACE korvan:: DESTINATION ${KORVAN_CMAKE_DIR})
include(CMakePackageConfigHelpers)
configure_package_config_file(packaging/korvanConfig.cmake.in korvanConfig.cmake
                              INSTALL_DESTINATION ${KORVAN_CMAKE_DIR})
write_basic_package_version_file(korvanConfigVersion.cmake VERSION ${KORVAN_LIBRARY_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvanConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/korvanConfigVersion.cmake
        DESTINATION ${KORVAN_CMAKE_DIR})

# The package: korvan and brix with their pages, the README and the completion, and libkorvan for
# programs that embed the player. Its dependencies are the run-time libraries the programs and the
# library link (found by dpkg-shlibdeps) and the two that korvan loads when it needs them: SDL2 for
# real-time play, libsndfile for FLAC.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KORVAN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION 1.10.0)
set(CPACK_PACKAGE_CONTACT "korvan and brix maintainers <korvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "XM player on an emulated GF1 sound card, and a 256-colour image converter")
set(CPACK_PACKAGE_DESCRIPTION
    "korvan plays FastTracker 2 XM modules on an emulated Gravis UltraSound GF1 card with an\n"
    "80x25 text status screen, or renders them into WAV or FLAC files. brix converts GIF, LBM,\n"
    "PCX, TGA and PNG images into headerless 8-bit RAW files and 6-bit VGA palettes, reducing\n"
    "true colour to 256 colours on request. libkorvan, with its header, pkg-config file and\n"
    "CMake package, plays the same songs inside other programs, one handle per song.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that programs built against libkorvan.so.1 depend on this package or a later
# one, and ldconfig run on install.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libsndfile1")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

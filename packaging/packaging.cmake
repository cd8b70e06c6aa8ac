# The install tree's documents and the Debian package (CPack). Included from
# the top-level CMakeLists.txt after every target is defined.
include(GNUInstallDirs)
set(KORVEX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/korvex)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${KORVEX_DOCDIR})
# Debian's layout: a copyright file and a compressed changelog beside them
# (changelog.gz: the package is native, its version has no Debian revision).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${KORVEX_DOCDIR})
set(KORVEX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${KORVEX_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n < '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${KORVEX_CHANGELOG_GZ}'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(korvex_changelog ALL DEPENDS ${KORVEX_CHANGELOG_GZ})
install(FILES ${KORVEX_CHANGELOG_GZ} DESTINATION ${KORVEX_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korvex project")
set(CPACK_PACKAGE_CONTACT "The Korvex project <korvex@korvex.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://korvex.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculation toolbox for embedded and firmware engineers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Korvex answers what a firmware engineer checks against a device, byte for\n"
  "byte and often step by step: sums, XOR, CRCs with any polynomial and tables\n"
  "ready for firmware, byte tools, base64 and GBK/UTF-8/UTF-16 conversions,\n"
  "MD5/SHA/HMAC, AES, DES/3DES with MACs, IDEA, the TEA family, Hitag2,\n"
  "RSA-1024 with traces, SM2, SM3, SM4 and SM9.\n"
  "\n"
  "It comes as a desktop window (korvex) and as a headless command-line front\n"
  "end over the same core (korvex-cli) for scripts and CI pipelines.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Korvex project <korvex@korvex.example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# korvex_man_page(<page>): compresses packaging/<page> at build time (gzip -9n,
# as Debian's policy wants it) and installs it in man1.
function(korvex_man_page page)
  set(out ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9n < '${CMAKE_SOURCE_DIR}/packaging/${page}' > '${out}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} VERBATIM)
  string(REPLACE "." "_" target ${page})
  add_custom_target(korvex_man_${target} ALL DEPENDS ${out})
  include(GNUInstallDirs)
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

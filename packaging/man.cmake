# korvex_man_page(<page>): writes packaging/<page>.in with its item list from
# the table (packaging/generate.cmake), compresses it at build time (gzip -9n,
# as Debian's policy wants it) and installs it in man1.
function(korvex_man_page page)
  set(plain ${CMAKE_BINARY_DIR}/packaging/${page})
  set(out ${plain}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -DDOCS=$<TARGET_FILE:korvex-docs> -DIN=${CMAKE_SOURCE_DIR}/packaging/${page}.in
            -DOUT=${plain} -P ${CMAKE_SOURCE_DIR}/packaging/generate.cmake
    COMMAND sh -c "gzip -9n < '${plain}' > '${out}'"
    DEPENDS korvex-docs ${CMAKE_SOURCE_DIR}/packaging/${page}.in ${CMAKE_SOURCE_DIR}/packaging/generate.cmake
    VERBATIM)
  string(REPLACE "." "_" target ${page})
  add_custom_target(korvex_man_${target} ALL DEPENDS ${out})
  include(GNUInstallDirs)
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# korvex_generated(<template> <output>): a template under packaging/ with its
# lists from the tables, as <output> in the build tree.
function(korvex_generated template output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DDOCS=$<TARGET_FILE:korvex-docs> -DIN=${CMAKE_SOURCE_DIR}/packaging/${template}
            -DOUT=${output} -P ${CMAKE_SOURCE_DIR}/packaging/generate.cmake
    DEPENDS korvex-docs ${CMAKE_SOURCE_DIR}/packaging/${template} ${CMAKE_SOURCE_DIR}/packaging/generate.cmake
    VERBATIM)
  get_filename_component(name ${output} NAME)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" target ${name})
  add_custom_target(korvex_gen_${target} ALL DEPENDS ${output})
endfunction()

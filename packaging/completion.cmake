# Writes the bash completion of korvex-cli: the template with the item aliases
# that the freshly built korvex-cli lists (so a new item completes at once).
#   cmake -DCLI=<korvex-cli> -DIN=<template> -DOUT=<file> -P completion.cmake
execute_process(COMMAND ${CLI} --aliases OUTPUT_VARIABLE aliases RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korvex-cli --aliases failed: ${rc}")
endif()
string(STRIP "${aliases}" aliases)
string(REPLACE "\n" " " KORVEX_ALIASES "${aliases}")
configure_file(${IN} ${OUT} @ONLY)

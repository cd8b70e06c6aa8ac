# Fills a template's lists from the item and option tables, through the
# freshly built korvex-docs (so a new item or option reaches the documents
# at once). The template names the lists it wants as @KORVEX_MAN_ITEMS@,
# @KORVEX_MAN_ITEMS_ALIASES@, @KORVEX_METAINFO_ITEMS@,
# @KORVEX_COMPLETION_OPTIONS@, @KORVEX_COMPLETION_ALIASES@ and @KORVEX_COMPLETION_FIELDS@.
#   cmake -DDOCS=<korvex-docs> -DIN=<template> -DOUT=<file> -P generate.cmake
foreach(list completion-options completion-aliases completion-fields man-items man-items-aliases metainfo-items)
  execute_process(COMMAND ${DOCS} ${list} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "korvex-docs ${list} failed: ${rc}")
  endif()
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(TOUPPER "KORVEX_${list}" var)
  string(REPLACE "-" "_" var "${var}")
  set(${var} "${text}")
endforeach()
configure_file(${IN} ${OUT} @ONLY)

# Compiles the help sources into Pelmora2Help.chm. Run as a script:
#   cmake -DCHMCMD=... -DSOURCE_DIR=... -DWORK_DIR=... -DOUTPUT=... -P CompileHelp.cmake
# The sources are copied into WORK_DIR with what topics.txt gives: the project's
# [ALIAS] and [MAP] files and the keyword index. The compiler's warnings (a link to a
# missing page or picture) fail the build.

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR})

# topics.txt: page | context name | context number | keywords, separated by commas
file(STRINGS ${SOURCE_DIR}/topics.txt rows)
set(aliases "")
set(map "")
set(keywords "")
foreach(row IN LISTS rows)
  if(row MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  string(REPLACE "|" ";" cells "${row}")
  list(LENGTH cells count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "topics.txt: a row needs four cells: ${row}")
  endif()
  list(GET cells 0 page)
  list(GET cells 1 name)
  list(GET cells 2 number)
  list(GET cells 3 words)
  string(STRIP "${page}" page)
  string(STRIP "${name}" name)
  string(STRIP "${number}" number)
  if(NOT EXISTS ${SOURCE_DIR}/${page})
    message(FATAL_ERROR "topics.txt: no page ${page}")
  endif()
  string(APPEND aliases "${name}=${page}\n")
  string(APPEND map "#define ${name} ${number}\n")

  file(READ ${SOURCE_DIR}/${page} html)
  if(NOT html MATCHES "<title>([^<]*)</title>")
    message(FATAL_ERROR "${page} has no title")
  endif()
  set(title "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" words "${words}")
  foreach(word IN LISTS words)
    string(STRIP "${word}" word)
    if(word STREQUAL "")
      continue()
    endif()
    string(TOLOWER "${word}" key)
    string(MAKE_C_IDENTIFIER "${key}" id)
    if(NOT DEFINED word_${id})
      list(APPEND keywords "${key}")
      set(word_${id} "${word}")
    endif()
    string(APPEND topics_${id}
      "    <param name=\"Name\" value=\"${title}\">\n    <param name=\"Local\" value=\"${page}\">\n")
  endforeach()
endforeach()
file(WRITE ${WORK_DIR}/aliases.txt "${aliases}")
file(WRITE ${WORK_DIR}/topics.h "${map}")

# The index: every keyword once, in alphabetical order, with the pages it leads to.
list(SORT keywords CASE INSENSITIVE)
set(index "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n")
string(APPEND index "<meta name=\"GENERATOR\" content=\"CompileHelp.cmake, from topics.txt\">\n")
string(APPEND index "</HEAD>\n<BODY>\n<UL>\n")
foreach(key IN LISTS keywords)
  string(MAKE_C_IDENTIFIER "${key}" id)
  string(APPEND index "  <LI> <OBJECT type=\"text/sitemap\">\n")
  string(APPEND index "    <param name=\"Name\" value=\"${word_${id}}\">\n${topics_${id}}")
  string(APPEND index "  </OBJECT>\n")
endforeach()
string(APPEND index "</UL>\n</BODY>\n</HTML>\n")
file(WRITE ${WORK_DIR}/Pelmora2Help.hhk "${index}")

execute_process(
  COMMAND ${CHMCMD} Pelmora2Help.hhp
  WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR out MATCHES "(^|\n)(Warning|Error)")
  message(FATAL_ERROR "chmcmd failed:\n${out}")
endif()
if(NOT EXISTS ${WORK_DIR}/Pelmora2Help.chm)
  message(FATAL_ERROR "chmcmd wrote no help file:\n${out}")
endif()
file(COPY_FILE ${WORK_DIR}/Pelmora2Help.chm ${OUTPUT})

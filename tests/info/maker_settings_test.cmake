# The maker's texts reach the mail-in form exactly as given, and a text the
# form cannot take is refused when the build is configured.
#   cmake -DSOURCE=<source tree> -DCXX=<C++ compiler> -DWORK=<scratch folder> -P maker_settings_test.cmake
include(${SOURCE}/info/maker_settings.cmake)

set(failures "")
string(ASCII 9 tab)
string(ASCII 27 escape)
string(ASCII 127 delete)

# Texts that must be refused, each with the words its refusal must have.
set(name_81 "")
foreach(k RANGE 1 81)
  string(APPEND name_81 "n")
endforeach()
set(phone_74 "")
foreach(k RANGE 1 74)
  string(APPEND phone_74 "5")
endforeach()
set(refused
  "KAZOOT_MAKER_NAME|Kazoot${tab}Games|KAZOOT_MAKER_NAME holds a character other than printable ASCII"
  "KAZOOT_MAKER_ADDRESS|1 Lane\nSpringfield|KAZOOT_MAKER_ADDRESS holds a character"
  "KAZOOT_MAKER_PHONE|555${escape}c|KAZOOT_MAKER_PHONE holds a character"
  "KAZOOT_MAKER_NAME|Kazoot${delete}|KAZOOT_MAKER_NAME holds a character"
  "KAZOOT_MAKER_NAME|Société Kazoot|KAZOOT_MAKER_NAME holds a character"
  "KAZOOT_MAKER_NAME|${name_81}|KAZOOT_MAKER_NAME is 81 characters long, more than the 80 the form has room for."
  "KAZOOT_MAKER_PHONE|${phone_74}|KAZOOT_MAKER_PHONE is 74 characters long, more than the 73 the form has room for.")
foreach(case IN LISTS refused)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 variable)
  list(GET case 1 text)
  list(GET case 2 expected)
  set(KAZOOT_MAKER_NAME "Kazoot Games Fellowship")
  set(KAZOOT_MAKER_ADDRESS "1 Example Lane")
  set(KAZOOT_MAKER_PHONE "(555) 555-0199")
  set(${variable} "${text}")
  kazoot_maker_settings_problems(problems)
  string(FIND "${problems}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND failures "${variable}=\"${text}\" was not refused with \"${expected}\" (got \"${problems}\")\n")
  endif()
endforeach()

# Texts that must arrive as written: quotes, backslashes that look like
# escapes, CMake's and the template's own markers, a list separator, and the
# longest text each line allows. A program built on the header prints them.
set(KAZOOT_MAKER_NAME [[The "Kazoot" Games \t\033[5m Fellowship \]])
set(KAZOOT_MAKER_ADDRESS [[1 @KAZOOT_MAKER_PHONE@ Lane; ${CMAKE_COMMAND} ??= \x41 \0 Springfield, ST 0000]])
set(KAZOOT_MAKER_PHONE "")
foreach(k RANGE 1 73)
  string(APPEND KAZOOT_MAKER_PHONE "\"")
endforeach()
kazoot_maker_settings_problems(problems)
if(problems)
  string(APPEND failures "texts that fit were refused: ${problems}\n")
endif()
file(REMOVE_RECURSE "${WORK}")
kazoot_write_maker_settings(${SOURCE}/info/maker_settings.h.in ${WORK}/info/maker_settings.h)
file(WRITE ${WORK}/print_texts.cpp [[
#include <cstdio>
#include "info/maker_settings.h"
int main() { std::printf("%s|%s|%s", kazoot::makerName, kazoot::makerAddress, kazoot::makerPhone); }
]])
execute_process(COMMAND ${CXX} -std=c++20 -I${WORK} ${WORK}/print_texts.cpp -o ${WORK}/print_texts
  RESULT_VARIABLE built ERROR_VARIABLE compiler_errors)
if(NOT built EQUAL 0)
  string(APPEND failures "the header does not compile:\n${compiler_errors}\n")
else()
  execute_process(COMMAND ${WORK}/print_texts OUTPUT_VARIABLE printed)
  set(expected "${KAZOOT_MAKER_NAME}|${KAZOOT_MAKER_ADDRESS}|${KAZOOT_MAKER_PHONE}")
  if(NOT printed STREQUAL expected)
    string(APPEND failures "the texts changed on the way:\n  given   ${expected}\n  printed ${printed}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

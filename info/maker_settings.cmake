# The maker's texts on the mail-in form (KAZOOT_MAKER_NAME, KAZOOT_MAKER_ADDRESS,
# KAZOOT_MAKER_PHONE) become info/maker_settings.h. Each text reaches the
# form exactly as it was given: the header spells it as a C++ string literal
# with its quotes and backslashes escaped, so nothing in it is read as an
# escape. A text the form cannot show as it stands is refused when the build
# is configured: anything but printable ASCII (the screen and the printer
# take each byte as one character of the PC's character set), or a text
# longer than its line allows.

# The longest each text may be: a line of 80 columns, "Phone: " before the phone.
set(KAZOOT_MAKER_LIMITS "KAZOOT_MAKER_NAME=80" "KAZOOT_MAKER_ADDRESS=80" "KAZOOT_MAKER_PHONE=73")

# Set <out> to what is wrong with the three texts, one line each, or to "".
function(kazoot_maker_settings_problems out)
  set(problems "")
  foreach(limit IN LISTS KAZOOT_MAKER_LIMITS)
    string(REPLACE "=" ";" limit "${limit}")
    list(GET limit 0 name)
    list(GET limit 1 longest)
    set(text "${${name}}")
    string(LENGTH "${text}" length)
    if(length GREATER longest)
      string(APPEND problems "${name} is ${length} characters long, more than the ${longest} the form has room for.\n")
    endif()
    if(text MATCHES "[^ -~]")
      string(APPEND problems "${name} holds a character other than printable ASCII (a control character, "
                             "or one the form would not show as written).\n")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Set <out> to <text> as the inside of a C++ string literal.
function(kazoot_cxx_string_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Write the header <output> from the template <template>.
function(kazoot_write_maker_settings template output)
  kazoot_cxx_string_literal(KAZOOT_MAKER_NAME_LITERAL "${KAZOOT_MAKER_NAME}")
  kazoot_cxx_string_literal(KAZOOT_MAKER_ADDRESS_LITERAL "${KAZOOT_MAKER_ADDRESS}")
  kazoot_cxx_string_literal(KAZOOT_MAKER_PHONE_LITERAL "${KAZOOT_MAKER_PHONE}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

# Check the texts, stopping the configuration on a text the form cannot take,
# and write the header.
function(kazoot_generate_maker_settings template output)
  kazoot_maker_settings_problems(problems)
  if(problems)
    message(FATAL_ERROR "The mail-in form's maker texts cannot be used:\n${problems}")
  endif()
  kazoot_write_maker_settings("${template}" "${output}")
endfunction()

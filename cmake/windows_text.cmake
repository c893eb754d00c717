# Writes a text file for the Windows package: CR LF line ends, as Notepad
# and the other Windows tools expect, and a byte-order mark, so that older
# Notepads read the UTF-8 as UTF-8. With MANUAL
# set, INPUT is a manual page, rendered to plain UTF-8 text (no bold or
# underline) with groff first.
#   cmake -DINPUT=... -DOUTPUT=... [-DMANUAL=ON -DGROFF=...] -P windows_text.cmake
if(MANUAL)
  execute_process(
    COMMAND ${GROFF} -man -Tutf8 -P-cbou -rLL=78n ${INPUT}
    OUTPUT_VARIABLE text
    RESULT_VARIABLE status
    ERROR_VARIABLE problems)
  if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
    message(FATAL_ERROR "groff could not render ${INPUT}: ${problems}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
set(text "${bom}${text}")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})

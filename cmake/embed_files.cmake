# Writes OUTPUT, a C++ source that defines webtally::sampleTemplates() with
# the bytes of every file in INPUT_DIR. Run as: cmake -DINPUT_DIR=.. -DOUTPUT=.. -P
file(GLOB files RELATIVE "${INPUT_DIR}" "${INPUT_DIR}/*")
list(SORT files)
set(body "")
set(entries "")
set(index 0)
foreach(name IN LISTS files)
  if(IS_DIRECTORY "${INPUT_DIR}/${name}")
    continue()
  endif()
  file(READ "${INPUT_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char file${index}[] = {${bytes} 0};\n")
  string(APPEND entries "      {\"${name}\", std::string_view(file${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the templates folder; do not edit.\n"
"#include \"sample/sample_templates.h\"\n\n"
"namespace webtally {\nnamespace {\n${body}}  // namespace\n\n"
"const std::vector<EmbeddedFile>& sampleTemplates() {\n"
"  static const std::vector<EmbeddedFile> files = {\n${entries}  };\n"
"  return files;\n}\n\n}  // namespace webtally\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

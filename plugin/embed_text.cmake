# Writes a C++ source that defines a function returning a file's bytes as a
# string: cmake -DINPUT=… -DOUTPUT=… -DFUNCTION=… -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n#include <string>\n\nnamespace ostrilon {\n\nstd::string ${FUNCTION}()\n{\n  static const char bytes[] = {\n  ${bytes}\n  '\\0'};\n  return std::string(bytes, sizeof bytes - 1);\n}\n\n} // namespace ostrilon\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

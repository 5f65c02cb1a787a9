# Turns resource files into one C++ source that registers their bytes under their names.
# Run as: cmake -DOUTPUT=out.cpp -DRESOURCES="name=path;name=path" -P embed.cmake
cmake_minimum_required(VERSION 3.25)

set(arrays "")
set(registrations "")
set(index 0)
foreach(entry IN LISTS RESOURCES)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR pathStart "${split} + 1")
  string(SUBSTRING "${entry}" ${pathStart} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  # Sixteen bytes a line keeps the generated file readable in a diff of the build tree.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "// ${name}: ${path}\nconst unsigned char kResource${index}[${size} + 1] = {\n    ${bytes}0x00};\n\n")
  string(APPEND registrations "  platform::ui::RegisterResource(\"${name}\", {reinterpret_cast<const char*>(kResource${index}), ${size}});\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from the wizard's resource files; do not edit.
#include \"WizardResources.h\"

#include \"platform/ui_resources.h\"

namespace zenlo {

namespace {

${arrays}}  // namespace

void RegisterWizardResources() {
${registrations}}

}  // namespace zenlo
")
# Unchanged output keeps its time stamp, so nothing recompiles needlessly.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

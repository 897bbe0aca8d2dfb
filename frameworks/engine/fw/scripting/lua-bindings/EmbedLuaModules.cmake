# Writes a C++ source holding Lua modules' texts as byte arrays, with the
# table of fw::luasocket::kModules (manual/network/lua_extensions.h).
#   cmake -DOUT=<file.cpp> -DMODULES=<name>=<path>,<name>=<path>... -P EmbedLuaModules.cmake
# Modules are listed in the order given; "a.b" is shown in tracebacks as
# "a/b.lua".
string(REPLACE "," ";" entries "${MODULES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR start "${split} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # 32 bytes to a line.
  string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kModule${index}[] = {\n${bytes}\n};\n\n")
  string(REPLACE "." "/" shown "${name}")
  string(APPEND table "    {\"${name}\", \"@${shown}.lua\", kModule${index}, ${size}ul},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUT}.part"
"// Written at build time from the socket library's installed Lua modules.
#include \"scripting/lua-bindings/manual/network/lua_extensions.h\"

namespace fw::luasocket {

namespace {

${arrays}} // namespace

const EmbeddedModule kModules[] = {
${table}};
const unsigned long kModuleCount = ${index};

} // namespace fw::luasocket
")
file(COPY_FILE "${OUT}.part" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.part")

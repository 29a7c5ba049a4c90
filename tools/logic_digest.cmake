# The digest of the game's logic: MD5 over the engine's and the game's sources (src/platform
# without its backends and storage, src/game), which decide how a run plays, so that a replay
# knows the build it was made with. The desktop and the browser builds both make it with this
# script, from the same files, so the same sources give the same digest on both.
#   cmake -DROOT=<repo> -DOUT=<header> -P tools/logic_digest.cmake
# The header is rewritten only when the digest changes.
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/src/platform/*.h" "${ROOT}/src/platform/*.cpp"
     "${ROOT}/src/game/*.h" "${ROOT}/src/game/*.cpp")
list(FILTER files EXCLUDE REGEX "^src/platform/backends/")
list(FILTER files EXCLUDE REGEX "^src/platform/save/settings_store[^/]*\\.cpp$")
list(SORT files)
set(all "")
foreach(f IN LISTS files)
  file(MD5 "${ROOT}/${f}" h)
  string(APPEND all "${f}\n${h}\n")
endforeach()
string(MD5 digest "${all}")
set(text "// Made by tools/logic_digest.cmake: the digest of the game's logic sources.\n#define SEAWARD_LOGIC_DIGEST \"${digest}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")

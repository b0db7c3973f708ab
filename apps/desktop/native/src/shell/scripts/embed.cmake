# Writes the page scripts into a C++ header as string constants, so that the
# program carries them and they stay plain .js files in the tree.
#   cmake -DOUT=header -DSCRIPTS="name=file;..." -P embed.cmake
set(text "// Generated from src/shell/scripts at build time; do not edit.\n#pragma once\n\n")
foreach(entry IN LISTS SCRIPTS)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${file}" hex HEX)
  # Every byte as a \x escape: no quoting or line-ending question can arise.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND text "inline constexpr char ${name}[] =")
  string(LENGTH "${escaped}" length)
  foreach(at RANGE 0 ${length} 128)  # 32 bytes a line
    string(SUBSTRING "${escaped}" ${at} 128 line)
    if(NOT line STREQUAL "")
      string(APPEND text "\n    \"${line}\"")
    endif()
  endforeach()
  string(APPEND text ";\n\n")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")

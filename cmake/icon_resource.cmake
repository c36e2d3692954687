# Writes the resource script of the executable's icon from PNG images of each size (run with
# cmake -P): an icon group (resource type 14) whose entries (type 3) are the PNG files
# themselves, as an .ico file with PNG images holds them. Explorer reads PNG entries of every
# size; stored so, the icon takes half the room of uncompressed bitmaps, pixel for pixel the same.
# The first entry (id 1) is the largest, which the program decodes for its own windows.
#   -DDIR=<folder of icon_<size>.png> -DSIZES=256,64,...,16 -DOUTPUT=<file.rc>
string(REPLACE "," ";" SIZES "${SIZES}")
set(entries "")
set(images "")
set(id 1)
list(LENGTH SIZES count)
foreach(size ${SIZES})
  file(SIZE "${DIR}/icon_${size}.png" bytes)
  # Each image is as large as its entry says (the largest is the artwork as it stands): a PNG's
  # width and height are the first two words of its header chunk.
  file(READ "${DIR}/icon_${size}.png" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR expected "(${size} << 32) + ${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected}" 2 -1 expected)
  string(LENGTH "${expected}" digits)
  while(digits LESS 16)
    string(PREPEND expected "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  if(NOT header STREQUAL expected)
    message(FATAL_ERROR "icon_${size}.png is not ${size} x ${size} pixels (header ${header})")
  endif()
  # Width and height as one word of two bytes each; 256 is written as 0.
  if(size GREATER_EQUAL 256)
    set(side 0)
  else()
    set(side ${size})
  endif()
  math(EXPR dimensions "${side} + ${side} * 256")
  string(APPEND entries ",\n  ${dimensions}, 0, 1, 32, ${bytes}L, ${id}")
  string(APPEND images "${id} 3 \"${DIR}/icon_${size}.png\"\n")
  math(EXPR id "${id} + 1")
endforeach()
file(WRITE "${OUTPUT}" "// The icon Explorer shows for the executable (written by cmake/icon_resource.cmake).
1 14
BEGIN
  0, 1, ${count}${entries}
END
${images}")

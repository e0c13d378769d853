# Makes the program's icons from its own picture: runs vev headless to the
# display of a textured face, crops the square around the figure from the
# snapshot and scales it to each icon size with ImageMagick.
#
#   cmake -DVEV=path/to/vev -DCONVERT=convert-im6.q16 -DWORK=dir
#         -DSIZES="16;24;..." -P make_icons.cmake
#
# Writes WORK/NxN/vev.png for every size.

foreach(variable VEV CONVERT WORK SIZES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_icons.cmake: ${variable} is not set")
  endif()
endforeach()

# A rectangle figure in object 1 of a 3 x 10 scene, textured with the rainbow,
# then the display until the face is drawn (the README's picture).
set(keys "3{enter}10{enter}4{enter}1{enter}y{enter}12{enter}1{enter}1{enter}2{enter}{enter} 8{enter} {wait 2600}{shot icon}q11{enter}  ")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${VEV}" --headless --clock 12:00:00.00 --keys "${keys}" --snapshots "${WORK}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/icon.png")
  message(FATAL_ERROR "make_icons.cmake: vev did not write the icon's snapshot (${status}): ${errors}")
endif()

# The face spans about x 95-195, y 100-150 of the 320 x 200 screen; the square
# around it keeps the crosshair, as the display shows it.
foreach(size IN LISTS SIZES)
  set(folder "${WORK}/${size}x${size}")
  file(MAKE_DIRECTORY "${folder}")
  # -strip and the date settings leave out the time stamps, so that every build
  # writes the same bytes.
  execute_process(COMMAND "${CONVERT}" "${WORK}/icon.png" -crop 104x104+94+74 +repage
                          -filter Box -resize ${size}x${size} -strip
                          -define png:exclude-chunks=date,time "PNG32:${folder}/vev.png"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_icons.cmake: ${CONVERT} failed for ${size}x${size} (${status}): ${errors}")
  endif()
endforeach()
file(REMOVE "${WORK}/icon.png" "${WORK}/icon.txt")

# Compresses INPUT into OUTPUT as Debian wants it: best compression and no
# name or time stamp in the header (gzip -9 -n), so every build is the same.
#
#   cmake -DGZIP=gzip -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
foreach(variable GZIP INPUT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "gzip.cmake: ${variable} is not set")
  endif()
endforeach()
execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip.cmake: ${GZIP} failed on ${INPUT} (${status})")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

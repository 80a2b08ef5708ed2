# Runs one benchmark as a smoke run (cmake -DBENCH=program -DSETTINGS=file [-DARGS=a;b] -P smoke_run.cmake):
# it passes when the program exits 0 and its last line is its ratio. The program's settings go to a
# file of the run's own, never the user's.
file(REMOVE ${SETTINGS})
set(ENV{TARVIN_SETTINGS} ${SETTINGS})
execute_process(COMMAND ${BENCH} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(errors)
  message("${errors}")
endif()
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${BENCH} ended with ${result}")
endif()
string(STRIP "${output}" output)
string(REGEX REPLACE "^.*\n" "" last "${output}")
if(NOT last MATCHES "^ratio ")
  message(FATAL_ERROR "${BENCH}: the last line is not its ratio: ${last}")
endif()

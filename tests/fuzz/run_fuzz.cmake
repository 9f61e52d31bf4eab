# Runs one fuzzer for a few seconds: cmake -DEXE= -DWORK= -DSEEDS= -DSECONDS= -P run_fuzz.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EXE} -max_total_time=${SECONDS} -rss_limit_mb=1024 -print_final_stats=1
                        ${WORK} ${SEEDS}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} found a fault (status ${rc})")
endif()

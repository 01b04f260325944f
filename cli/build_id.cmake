# Writes OUTPUT, a header defining TONELARK_BUILD, from git's description of
# SOURCE_DIR's checkout; leaves the file alone when nothing changed, so a
# build with no new commit recompiles nothing.
execute_process(COMMAND git describe --always --dirty --abbrev=10
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
if(BUILD_TYPE STREQUAL "")
  set(build "${commit}")
else()
  set(build "${commit}, ${BUILD_TYPE}")
endif()
set(text "#pragma once\n#define TONELARK_BUILD \"${build}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")

# Writes OUTPUT, a header defining TONELARK_BUILD, from git's description of
# SOURCE_DIR's checkout (or TONELARK_BUILD_ID outside one); leaves the file alone when nothing changed, so a
# build with no new commit recompiles nothing.
execute_process(COMMAND git describe --always --dirty --abbrev=10
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
# A build from a copy of the tree (the Debian package's) is told its commit
# in TONELARK_BUILD_ID.
if(NOT status EQUAL 0 OR commit STREQUAL "")
  set(commit "$ENV{TONELARK_BUILD_ID}")
endif()
if(commit STREQUAL "")
  set(commit "unknown")
endif()
# Debian's builds have no CMake build type of their own ("None").
if(BUILD_TYPE STREQUAL "" OR BUILD_TYPE STREQUAL "None")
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

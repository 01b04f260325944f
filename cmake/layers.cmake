# The layers, held by the compiler: a target sees only the folders its row
# allows. tonelark_layer() builds an include folder of the target's own
# (LAYER_ROOT/<target>) that holds links to its own folder and to the
# folders it may include, by their paths from the top of the tree, so a
# header of any other folder is simply not there and its include fails to
# compile with the header named. scripts/check_layers.sh reads the same
# calls for its table, so the lint and the build hold one set of rules.
#
#   tonelark_layer(<target> <role> [SEES <folder>...])
#
# The target's own folder is the one whose CMakeLists.txt makes the call.
# <role> names the rule a wrong include breaks, for the lint's message:
# front (app/, cli/), mode, shell, engine, core (platform/), back (the back
# ends under platform/), check (tests, benchmarks, fuzz targets, harness/).
# A folder that holds the folder of another library (platform/ holds
# platform/audio/...) is seen without them: its files are linked one by one.

if(NOT DEFINED TONELARK_ROOT)
  set(TONELARK_ROOT ${PROJECT_SOURCE_DIR})
endif()
set(LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# Links <folder> of the source tree into <view>, leaving out its subfolders
# that are libraries of their own (they have a CMakeLists.txt).
function(_tonelark_link_folder view folder)
  set(source ${TONELARK_ROOT}/${folder})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "tonelark_layer: no folder ${folder}")
  endif()
  file(GLOB nested LIST_DIRECTORIES true RELATIVE ${source} ${source}/*/CMakeLists.txt)
  if(NOT nested)
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${folder})
      file(CREATE_LINK ${source} ${view}/${folder} SYMBOLIC)
    endif()
    return()
  endif()
  file(MAKE_DIRECTORY ${view}/${folder})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${source}/${entry} AND EXISTS ${source}/${entry}/CMakeLists.txt)
      continue()
    endif()
    if(NOT EXISTS ${view}/${folder}/${entry})
      file(CREATE_LINK ${source}/${entry} ${view}/${folder}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(tonelark_layer target role)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SEES")
  file(RELATIVE_PATH own ${TONELARK_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set(view ${LAYER_ROOT}/${target})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${own} ${arg_SEES})
    _tonelark_link_folder(${view} ${folder})
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
  # The production code is checked by clang-tidy as it compiles, when asked
  # (make tidy builds a tree of its own with TONELARK_TIDY on); a change of
  # the checks checks every file again.
  if(TONELARK_TIDY AND NOT role STREQUAL "check")
    set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY "${TONELARK_TIDY_COMMAND}")
    get_target_property(sources ${target} SOURCES)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                                ${TONELARK_ROOT}/.clang-tidy)
  endif()
endfunction()

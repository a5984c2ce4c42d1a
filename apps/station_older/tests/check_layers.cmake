# cmake -DFIXTURE=<layers_fixture> -DLAYERS=<StationLayers.cmake> -DWORK=<folder> -P check_layers.cmake
#
# Configures the fixture three times: kept out, the configuration passes;
# linked or compiled in, it fails and names what station took.
set(expected_clean "")
set(expected_links "The program station links station_older_variants of older_build/, which it keeps out.")
set(expected_compiles "The program station compiles older_build/variants.cpp of older_build/ (in station), which it keeps out.")
foreach(case clean links compiles)
  file(REMOVE_RECURSE "${WORK}/${case}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${FIXTURE}" -B "${WORK}/${case}" -DFIXTURE_CASE=${case} "-DSTATION_LAYERS=${LAYERS}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" " " err_line "${err}")
  string(REGEX REPLACE " +" " " err_line "${err_line}")
  if(case STREQUAL "clean")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${case}: the configuration failed:\n${err}")
    endif()
  else()
    if(rc EQUAL 0)
      message(FATAL_ERROR "${case}: the configuration passed although station takes older_build/")
    endif()
    string(FIND "${err_line}" "${expected_${case}}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${case}: the check did not say \"${expected_${case}}\":\n${err}")
    endif()
  endif()
  message(STATUS "${case}: as expected")
endforeach()

# The test and benchmark folders of the tree, behind one gate each.
#
# station_tests_folder(<dir>)      adds <dir> when tests are built
# station_bench_folder(<dir>)      adds <dir> when benchmarks are built
# station_add_test(<name> SOURCES <files...> LIBS <targets...>)
#   One GoogleTest binary linked with the shared test main (offscreen Qt,
#   modal-window watchdog). Tests are discovered at build time.
# station_add_render_test(<name> SOURCES <files...> LIBS <targets...>)
#   A test that draws windows (testing/render_check.h): its PNG files go to
#   render/ in its build folder, and it runs a second time on a real X
#   server (Xvfb) when xvfb-run is there.
# station_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
#   One Google Benchmark binary; STATION_BENCH_DIR names the build tree's
#   bench-data, where its large files are built once and kept
#   (testing/bench_data.h). Each links the shell for its main, which starts
#   as the program does (testing/bench_main.h).

function(station_tests_folder dir)
  if(STATION_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

function(station_bench_folder dir)
  if(STATION_BUILD_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

function(station_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE station_test_main ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

function(station_add_render_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  station_add_test(${name} SOURCES ${T_SOURCES} LIBS station_render_check ${T_LIBS})
  target_compile_definitions(${name} PRIVATE STATION_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/render")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    string(REGEX REPLACE "_test$" "" base ${name})
    add_test(NAME ${base}_under_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
              env QT_QPA_PLATFORM=xcb $<TARGET_FILE:${name}>)
    set_tests_properties(${base}_under_xvfb PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# A window test that also runs on a real X server under a window manager,
# which gives the activation to a closed window's parent as a desktop does.
function(station_add_window_manager_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  station_add_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  find_program(XVFB_RUN xvfb-run)
  find_program(OPENBOX openbox)
  if(XVFB_RUN AND OPENBOX)
    string(REGEX REPLACE "_test$" "" base ${name})
    add_test(NAME ${base}_under_window_manager
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
              ${PROJECT_SOURCE_DIR}/testing/with_window_manager.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${base}_under_window_manager PROPERTIES TIMEOUT 180)
  endif()
endfunction()

function(station_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark station_shell Qt6::Widgets ${B_LIBS})
  target_compile_definitions(${name} PRIVATE STATION_BENCH_DIR="${CMAKE_BINARY_DIR}/bench-data")
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()

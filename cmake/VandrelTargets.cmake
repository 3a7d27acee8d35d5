# Shared compile settings and the helpers every folder uses to declare its library.

add_library(vandrel_warnings INTERFACE)
target_compile_options(vandrel_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VANDREL_WERROR}>:-Werror>)

# The lock annotations (u_jxThreadSafety.h) are checked by Clang only; a use of guarded data
# without its lock is an error then, whatever VANDREL_WERROR says.
option(VANDREL_THREAD_SAFETY "Check the lock annotations with Clang's -Wthread-safety, as errors (Clang only)" OFF)
if(VANDREL_THREAD_SAFETY)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VANDREL_THREAD_SAFETY needs Clang (the compiler is ${CMAKE_CXX_COMPILER_ID}); "
                        "configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(VANDREL_THREAD_SAFETY_FLAGS -Wthread-safety -Werror=thread-safety)
  target_compile_options(vandrel_warnings INTERFACE ${VANDREL_THREAD_SAFETY_FLAGS})
  include(${CMAKE_CURRENT_LIST_DIR}/VandrelThreadSafetyProbe.cmake)
endif()

add_library(vandrel_options INTERFACE)
target_compile_features(vandrel_options INTERFACE cxx_std_20)
if(VANDREL_SANITIZE)
  target_compile_options(vandrel_options INTERFACE -fsanitize=${VANDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vandrel_options INTERFACE -fsanitize=${VANDREL_SANITIZE})
endif()

# vandrel_library(<name> SOURCES ... [LINKS ...] [QT]): one static library of a folder from the
# units it lists (headers and sources); its folder is the include root of its users.
function(vandrel_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} vandrel_options PRIVATE vandrel_warnings)
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# vandrel_test(<name> SOURCES ... LINKS ... [GUI] [LABELS ...]): a GoogleTest executable run
# through CTest. GUI tests get a main that starts a QApplication on the offscreen platform.
function(vandrel_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} vandrel_test_support vandrel_options vandrel_warnings GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vandrel_gui_test_main Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: a list here would be split into separate properties. GUI test mains
    # choose the offscreen platform themselves.
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output")
endfunction()

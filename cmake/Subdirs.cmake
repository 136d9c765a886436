# Adds every direct child folder of the current source folder that holds a
# CMakeLists.txt, in name order. Each subsystem owns its own folder, so adding
# one needs no edit here.
function(velmora_add_child_dirs)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velmora_test(NAME SOURCES... LIBS ... [LABELS ...])
# A GoogleTest suite registered with ctest; data paths arrive as definitions.
function(velmora_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VELMORA_DATA="${VELMORA_DATA}"
    VELMORA_ASSETS="${VELMORA_ASSETS}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS fast)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

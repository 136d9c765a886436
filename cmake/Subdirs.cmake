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
  velmora_add_test_suite(${name} "${T_SOURCES}" "${T_LIBS};GTest::gtest_main" "${T_LABELS}" "")
endfunction()

# velmora_qt_test(NAME SOURCES... LIBS ... [LABELS ...])
# A GoogleTest suite for widgets: its main creates the QApplication (offscreen
# unless QT_QPA_PLATFORM says otherwise), so cases drive real widgets with
# QTest's mouse and key events.
function(velmora_qt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  velmora_add_test_suite(${name} "${T_SOURCES}" "${T_LIBS};velmora_qt_test_main" "${T_LABELS}"
    "QT_QPA_PLATFORM=offscreen")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# The common part of the two: the executable, the data paths, the labels
# ("fast" unless given) and the environment each case runs in.
function(velmora_add_test_suite name sources libs labels environment)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libs} Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VELMORA_DATA="${VELMORA_DATA}"
    VELMORA_ASSETS="${VELMORA_ASSETS}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT labels)
    set(labels fast)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}")
endfunction()

# velmora_glob_qt_library(NAME LIBS...): a static library of every .cpp in the
# current folder, with moc, linked to LIBS. Several people add windows and
# dialogs here at once, so the list of files is not written out by hand.
function(velmora_glob_qt_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/gui)
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/gui)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# mnemo_library(<name> DEPS <targets...>)
# A static library from the *.cpp/*.h of the current folder (not recursive).
# Headers are included by their path under src/, e.g. "platform/core/IniFile.h".
function(mnemo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# mnemo_tests(LIBS <targets...>)
# One test executable per test_*.cpp of the current folder, so one unit's tests
# build and fail on their own. Tests run headless (offscreen Qt platform).
function(mnemo_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${prefix}_${stem})
    add_executable(${exe} ${src})
    # Most tests declare no QObject classes: skip the moc step for them.
    file(READ ${src} test_text)
    string(FIND "${test_text}" "Q_OBJECT" has_qobject)
    if(has_qobject EQUAL -1)
      set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
    endif()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} test_support)
    # Tests that type and click through the window system use QTest.
    string(FIND "${test_text}" "#include <QTest>" uses_qtest)
    if(NOT uses_qtest EQUAL -1)
      target_link_libraries(${exe} PRIVATE Qt6::Test)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 TIMEOUT 300)
  endforeach()
endfunction()

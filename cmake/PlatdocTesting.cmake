find_package(GTest REQUIRED)
include(GoogleTest)

# platdoc_add_test(NAME [SERIAL] [FIXTURE F] SOURCES... LIBS...): one GoogleTest suite registered
# with CTest. Tests run on Qt's offscreen platform with an isolated HOME so the user's odbc.ini is
# never touched. SERIAL runs each test of the suite alone (tests that stop the shared database
# server); FIXTURE names a CTest fixture every test of the suite needs (a server of the tests).
# The tests of one such server take turns: they add and delete its queues and print on them, and a
# job under way changes what another test reads of a queue.
function(platdoc_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "FIXTURE" "SOURCES;LIBS" ${ARGN})
    set(serial "")
    if(ARG_SERIAL)
        set(serial RUN_SERIAL TRUE)
    endif()
    if(ARG_FIXTURE)
        list(APPEND serial FIXTURES_REQUIRED ${ARG_FIXTURE} RESOURCE_LOCK ${ARG_FIXTURE})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} platdoc_testsupport GTest::gtest)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        # One variable only: a ";" inside the value would split the property list. The test main
        # chooses the offscreen platform itself.
        PROPERTIES ENVIRONMENT "PLATDOC_TEST_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}"
            ${serial}
        DISCOVERY_TIMEOUT 60)
endfunction()

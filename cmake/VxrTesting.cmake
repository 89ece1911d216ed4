# vxr_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [DATABASE] [PG_ONLY])
#
# Builds one Qt Test executable and registers it with CTest. DATABASE registers it
# twice, once per engine (labels "sqlite" and "pg"); PG_ONLY registers only the
# PostgreSQL run. Every run gets the offscreen platform and a UTF-8 locale.
function(vxr_add_test)
    cmake_parse_arguments(T "DATABASE;PG_ONLY" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        VXR_INITDB_PATH="$<TARGET_FILE:vxr-initdb>")
    add_dependencies(${T_NAME} vxr-initdb)
    # Offscreen, on a till-sized screen: the main window's tool bar needs 1024 pixels.
    # No daily backup at sign-in unless a test asks for one. The till's own printer
    # settings go to a file of the test's, never to the user's.
    set(env "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/cmake/offscreen-screen.json;LC_ALL=C.UTF-8;LANG=C.UTF-8;VXR_BACKUP_AUTO=0")
    if(T_PG_ONLY)
        set(engines pg)
    elseif(T_DATABASE)
        set(engines sqlite pg)
    else()
        set(engines "")
    endif()
    if(engines)
        foreach(engine IN LISTS engines)
            add_test(NAME ${T_NAME}.${engine} COMMAND ${T_NAME})
            set_tests_properties(${T_NAME}.${engine} PROPERTIES
                ENVIRONMENT "${env};VXR_TEST_ENGINE=${engine};VXR_TILL_SETTINGS=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.${engine}.till.ini"
                LABELS ${engine} TIMEOUT 600)
        endforeach()
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES
            ENVIRONMENT "${env};VXR_TILL_SETTINGS=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.till.ini"
            LABELS plain TIMEOUT 600)
    endif()
endfunction()

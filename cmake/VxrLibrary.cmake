# vxr_library(<target> FOLDER <folder under src> SOURCES <files...> LINKS <targets...>)
#
# One static library per folder of src/. Its headers are reached as
# "<folder>/Name.h" through an include root that holds that folder alone, so a
# target sees the headers of itself and of the targets it links, and nothing
# else: an include that runs sideways or up the house does not build. The
# folder's ui/ part is its own target (FOLDER names the same folder); it shares
# the root, and its headers need the widget libraries that only ui targets link.
function(vxr_library target)
    cmake_parse_arguments(L "" "FOLDER" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${L_SOURCES})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${L_FOLDER})
    if(NOT IS_SYMLINK ${root}/${L_FOLDER})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${L_FOLDER} ${root}/${L_FOLDER} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_LINKS})
endfunction()

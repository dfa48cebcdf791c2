# Plug-ins built by the registry tests. Each lands in a subfolder of
# plugins/ beside the test program, which is where the registries look
# (Qmmp::pluginsPath() is the program's folder + "/plugins").
#
# sonvi_test_plugin(<target> <source> <folder under plugins/, "." for the
# folder itself> [NAME <file name without suffix>] [DEFINES ...])
function(sonvi_test_plugin target source folder)
  cmake_parse_arguments(P "" "NAME" "DEFINES" ${ARGN})
  if(NOT P_NAME)
    set(P_NAME ${target})
  endif()
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE Qt5::Core)
  target_compile_definitions(${target} PRIVATE ${P_DEFINES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${P_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/plugins/${folder})
endfunction()

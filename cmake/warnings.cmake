# The warning set every target of ours compiles with. Qt's, GStreamer's and
# TagLib's headers come in through imported targets, whose include folders
# are system folders, so only our own code is judged.
option(SONVI_WERROR "Treat compiler warnings as errors" OFF)

add_library(sonvi_warnings INTERFACE)
target_compile_options(sonvi_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
if(SONVI_WERROR)
  target_compile_options(sonvi_warnings INTERFACE -Werror)
endif()

# Links sonvi_warnings into every target that compiles code, in the given
# folder and those below it: called once at the end of the top-level file,
# so that a new library, test or benchmark gets the set without asking.
function(sonvi_warn_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${t} PRIVATE sonvi_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    sonvi_warn_all(${sub})
  endforeach()
endfunction()

# The library's source list, shared by the layer libraries and the fuzz build.
#
# ZOLQA_MODULE_DIRS names the source folders under src/. A folder may hold topic
# sub-folders (src/gdx/eval, ...): its sources are collected recursively, and every
# sub-folder is an include folder, so a topic's private header is found by its name.
#
# zolqa_module_sources(OUT ROOT dir DIRS d...) sets OUT to every .cpp below ROOT/src/<d>.
# zolqa_include_dirs(OUT ROOT dir) sets OUT to ROOT/include and every folder of the modules.

set(ZOLQA_MODULE_DIRS runtime modeldb math start gdx bspline approx topology facet projection convert host)

function(zolqa_module_sources out)
  cmake_parse_arguments(S "" "ROOT" "DIRS" ${ARGN})
  set(srcs "")
  foreach(d IN LISTS S_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${S_ROOT}/src/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(zolqa_include_dirs out)
  cmake_parse_arguments(S "" "ROOT" "" ${ARGN})
  set(dirs ${S_ROOT}/include)
  foreach(d IN LISTS ZOLQA_MODULE_DIRS)
    list(APPEND dirs ${S_ROOT}/src/${d})
    file(GLOB_RECURSE entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${S_ROOT}/src/${d}/*)
    foreach(e IN LISTS entries)
      if(IS_DIRECTORY ${e})
        list(APPEND dirs ${e})
      endif()
    endforeach()
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Layer libraries of the geometry kernel.
#
# zolqa_layer(NAME DIRS d... [BELOW layer...]) collects the sources below src/<d>
# (zolqa_module_sources, ZolqaSources.cmake) into an object
# library and a static library zolqa_NAME linking the layers below it.  A shared
# "layer check" library is linked with --no-undefined from the layer's objects and
# those of every layer below it (directly or further down), and nothing else, so a call
# against the layering (say, from the runtime into the model database) fails the build
# instead of resolving silently in the bundle.
#
# zolqa_bundle() makes zolqa_core (static, everything; tests and tools link it) and
# libzolqa.so (the host-loadable library).

set_property(GLOBAL PROPERTY ZOLQA_LAYERS "")

function(zolqa_layer name)
  cmake_parse_arguments(L "" "" "DIRS;BELOW" ${ARGN})
  zolqa_module_sources(srcs ROOT ${CMAKE_SOURCE_DIR} DIRS ${L_DIRS})
  # The objects of every layer below, directly or further down.
  set(below_objs "")
  foreach(b IN LISTS L_BELOW)
    get_property(objs GLOBAL PROPERTY ZOLQA_LAYER_OBJS_${b})
    list(APPEND below_objs ${objs})
  endforeach()
  list(REMOVE_DUPLICATES below_objs)
  list(LENGTH srcs n)
  if(n EQUAL 0)
    add_library(zolqa_${name} INTERFACE)
    target_include_directories(zolqa_${name} INTERFACE ${ZOLQA_INCLUDE_DIRS})
    foreach(b IN LISTS L_BELOW)
      target_link_libraries(zolqa_${name} INTERFACE zolqa_${b})
    endforeach()
    set_property(GLOBAL PROPERTY ZOLQA_LAYER_OBJS_${name} ${below_objs})
    return()
  endif()
  add_library(zolqa_${name}_obj OBJECT ${srcs})
  target_include_directories(zolqa_${name}_obj PUBLIC ${ZOLQA_INCLUDE_DIRS})
  target_compile_options(zolqa_${name}_obj PRIVATE -fvisibility=hidden)
  zolqa_precompile(zolqa_${name}_obj LIBRARY)
  add_library(zolqa_${name} STATIC $<TARGET_OBJECTS:zolqa_${name}_obj>)
  target_include_directories(zolqa_${name} PUBLIC ${ZOLQA_INCLUDE_DIRS})
  foreach(b IN LISTS L_BELOW)
    target_link_libraries(zolqa_${name} PUBLIC zolqa_${b})
  endforeach()
  add_library(zolqa_${name}_layercheck SHARED $<TARGET_OBJECTS:zolqa_${name}_obj> ${below_objs})
  target_link_options(zolqa_${name}_layercheck PRIVATE -Wl,--no-undefined)
  set_property(GLOBAL PROPERTY ZOLQA_LAYER_OBJS_${name} $<TARGET_OBJECTS:zolqa_${name}_obj> ${below_objs})
  set_property(GLOBAL APPEND PROPERTY ZOLQA_LAYERS ${name})
endfunction()

function(zolqa_bundle)
  get_property(layers GLOBAL PROPERTY ZOLQA_LAYERS)
  set(objs "")
  foreach(l IN LISTS layers)
    list(APPEND objs $<TARGET_OBJECTS:zolqa_${l}_obj>)
  endforeach()
  add_library(zolqa_core STATIC ${objs})
  target_include_directories(zolqa_core PUBLIC ${ZOLQA_INCLUDE_DIRS})
  add_library(zolqa SHARED ${objs})
  target_include_directories(zolqa PUBLIC ${CMAKE_SOURCE_DIR}/include)
  # A host sees the factory and the four 3-vector functions (ZOLQA_EXPORT in
  # include/zolqa/zolqa.h) and nothing else: the version script keeps every other
  # symbol, the C++ run-time's inline ones included, local to the library.
  set_target_properties(zolqa PROPERTIES CXX_VISIBILITY_PRESET hidden
                        LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/zolqa_exports.map)
  target_link_options(zolqa PRIVATE -Wl,--no-undefined
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/zolqa_exports.map)
endfunction()

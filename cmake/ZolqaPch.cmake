# Precompiled headers of the library's and the tests' common includes.
#
# The library's one-function files spend most of their compile time, under the
# sanitizers, parsing the same standard headers, and every test file parses GoogleTest:
# each set is parsed once per build instead. zolqa_precompile(TARGET KIND) gives TARGET
# the precompiled headers of KIND (LIBRARY or TESTS); the first target of a kind builds
# them and the later ones reuse them, which holds because targets of one kind share
# their compile options. ZOLQA_PCH=OFF builds without them, which shows any file that
# relies on them for an include of its own (the fuzz build never uses them).

option(ZOLQA_PCH "Precompile the headers that most sources include" ON)

set(ZOLQA_PCH_LIBRARY <algorithm> <cfloat> <climits> <cmath> <cstdarg> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <iterator> <memory> <numbers> <utility> <vector>)
set(ZOLQA_PCH_TESTS <gtest/gtest.h> <algorithm> <array> <cfloat> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <functional> <limits> <map> <random> <string> <vector>)

# ccache passes precompiled headers through only with this sloppiness.
if(ZOLQA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(zolqa_precompile target kind)
  if(NOT ZOLQA_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY ZOLQA_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ZOLQA_PCH_${kind}})
    set_property(GLOBAL PROPERTY ZOLQA_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

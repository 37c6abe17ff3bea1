# Options of single core sources. Source properties hold only in the directory that sets them, so
# every directory that builds the core's sources calls this.
function(korvel_source_options)
  # The drive's passes are short loops of a few instructions each, where the loop's own counting is
  # a good part of the work.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/master/drive.cpp
    ${CMAKE_SOURCE_DIR}/src/engine/master/drive_saturator.cpp PROPERTIES COMPILE_OPTIONS "-funroll-loops")
  # The wide EQ kernels, one file per instruction set, reached only after a CPU check. mingw-w64
  # does not align the stack for spilled AVX registers, so there their moves must be the unaligned
  # forms.
  set(wide "")
  if(WIN32)
    list(APPEND wide -Wa,-muse-unaligned-vector-move)
  endif()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/eq/eq_wide_avx.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx;${wide}")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/eq/eq_wide_avx512.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx512f;${wide}")
endfunction()

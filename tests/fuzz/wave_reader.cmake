# The WAV reader's fuzzer (libFuzzer, clang, with ASan and UBSan), built from the reader's own
# sources so that all of it is instrumented; its seeds are the WAV fixtures.
set(KORVEL_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
add_executable(wave_reader_fuzz ${CMAKE_CURRENT_LIST_DIR}/wave_reader_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/samples/byte_source.cpp ${CMAKE_SOURCE_DIR}/src/samples/file_names.cpp
  ${CMAKE_SOURCE_DIR}/src/samples/wave_format.cpp ${CMAKE_SOURCE_DIR}/src/samples/wave_frames.cpp
  ${CMAKE_SOURCE_DIR}/src/samples/wave_reader.cpp ${CMAKE_SOURCE_DIR}/src/samples/wave_section.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/os_posix.cpp)
target_include_directories(wave_reader_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(wave_reader_fuzz PRIVATE ${KORVEL_FUZZ_FLAGS})
target_link_options(wave_reader_fuzz PRIVATE ${KORVEL_FUZZ_FLAGS})
korvel_warnings(wave_reader_fuzz)
add_dependencies(wave_reader_fuzz korvel_wave_fixtures)
add_dependencies(korvel_fuzzers wave_reader_fuzz)

# A short run on every test: a fixed seed and a fresh corpus, so each run makes the same inputs.
set(KORVEL_WAVE_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/fuzz/wave-reader-short)
add_test(NAME wave_reader_fuzz_short
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
    sh -c "rm -rf '${KORVEL_WAVE_FUZZ_CORPUS}' && mkdir -p '${KORVEL_WAVE_FUZZ_CORPUS}' && \
exec '$<TARGET_FILE:wave_reader_fuzz>' -seed=1 -runs=100000 -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
'${KORVEL_WAVE_FUZZ_CORPUS}' '${KORVEL_WAVE_FIXTURES}'")
set_tests_properties(wave_reader_fuzz_short PROPERTIES LABELS fuzz TIMEOUT 600)

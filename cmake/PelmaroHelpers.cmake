# pn_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its cases with CTest.
function(pn_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# pn_add_fuzz(<name> SOURCES <files...> [LIBS <targets...>] [SEEDS <folders...>]
#             [SEED_TOOL <target>] [DICT <file>] [MAX_LEN <bytes>])
# Builds one libFuzzer target (PN_FUZZ builds only) and records it in the
# fuzz manifest that scripts/fuzz-all.sh reads: its seed corpus is the files
# of the SEEDS folders plus what SEED_TOOL writes when run as
# "<tool> <name> <folder>".
function(pn_add_fuzz name)
  cmake_parse_arguments(ARG "" "SEED_TOOL;DICT;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(pn_fuzz ${name})
  set(tool "-")
  if(ARG_SEED_TOOL)
    add_dependencies(pn_fuzz ${ARG_SEED_TOOL})
    set(tool "$<TARGET_FILE:${ARG_SEED_TOOL}>")
  endif()
  set(seeds "-")
  if(ARG_SEEDS)
    list(JOIN ARG_SEEDS "|" seeds)
  endif()
  set(dict "-")
  if(ARG_DICT)
    set(dict "${ARG_DICT}")
  endif()
  set(maxlen 65536)
  if(ARG_MAX_LEN)
    set(maxlen ${ARG_MAX_LEN})
  endif()
  set_property(GLOBAL APPEND PROPERTY PN_FUZZ_MANIFEST
               "${name}\t$<TARGET_FILE:${name}>\t${seeds}\t${tool}\t${dict}\t${maxlen}")
endfunction()

# Writes <build>/fuzz_targets.tsv: one line per fuzz target with its name,
# executable, seed folders ("|"-separated), seed tool, dictionary and
# maximum input length ("-" where there is none).
function(pn_write_fuzz_manifest)
  get_property(lines GLOBAL PROPERTY PN_FUZZ_MANIFEST)
  string(REPLACE ";" "\n" content "${lines}")
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz_targets.tsv" CONTENT "${content}\n")
endfunction()

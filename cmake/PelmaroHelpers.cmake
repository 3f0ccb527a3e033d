# pn_add_gtest(<name> SOURCES <files...> LIBS <targets...> [PROGRAM <program>])
# Adds GoogleTest cases to the test program of the current folder; CTest
# runs the cases of one suite in one process ("<program>/<Suite>", see
# cmake/PelmaroTestBatches.cmake), or each case by its own name
# (Suite.Case) in a process of its own with PN_TEST_EACH_CASE=1. <name> is
# a target that records what the cases need: target_sources,
# target_link_libraries, target_compile_definitions,
# target_include_directories, add_dependencies and pn_component_host work on
# it as on an executable (from the same folder's CMakeLists.txt). It is
# never compiled itself; building it builds the program that holds it.
#
# At the end of the folder's CMakeLists.txt the folder's records become few
# programs (pn_link_gtest_programs): their sources (a file named by several
# records is compiled once), libraries, definitions and dependencies
# together. A case's process holds the whole program, so what a source sets
# up for the whole process, and what the cases run before it leave there,
# decide where it goes:
#  - a record whose sources (or the test headers they include) register a
#    test environment of their own (AddGlobalTestEnvironment: an
#    application object, a locale for the process) gets a program of its
#    own, its name with "_test" made "_tests";
#  - records whose sources include tests/support/gui_environment.h (one
#    application object for every case) share "<folder>_gui_tests";
#  - the others share "<folder>_tests" (tests/app/frame: "app_frame_tests");
#  - PROGRAM <program> names the program instead, for cases that must not
#    meet others in one process for another reason.
function(pn_add_gtest name)
  cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest pn_gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF PN_GTEST_PROGRAM "${ARG_PROGRAM}")
  get_property(records DIRECTORY PROPERTY PN_GTEST_RECORDS)
  if(NOT records)
    cmake_language(DEFER CALL pn_link_gtest_programs)
  endif()
  set_property(DIRECTORY APPEND PROPERTY PN_GTEST_RECORDS ${name})
endfunction()

# What a test source sets up for its whole process: "own" when it or a test
# header it includes registers a test environment, "gui" when it includes
# the shared application environment, "" otherwise (into <result>).
function(_pn_gtest_process_setup file result)
  set(setup "")
  set(pending "${file}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    if(current MATCHES "/tests/support/gui_environment\\.h$")
      if(NOT setup)
        set(setup gui)
      endif()
      continue()
    endif()
    file(READ "${current}" text)
    if(text MATCHES "AddGlobalTestEnvironment")
      set(setup own)
      break()
    endif()
    get_filename_component(folder "${current}" DIRECTORY)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
      foreach(candidate "${PROJECT_SOURCE_DIR}/${header}" "${folder}/${header}")
        string(FIND "${candidate}" "${PROJECT_SOURCE_DIR}/tests/" at)
        if(at EQUAL 0 AND EXISTS "${candidate}")
          get_filename_component(candidate "${candidate}" REALPATH)
          list(APPEND pending "${candidate}")
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${result} "${setup}" PARENT_SCOPE)
endfunction()

# Builds the test programs of the current folder from its pn_add_gtest
# records (called once, deferred to the end of the folder's CMakeLists.txt).
function(pn_link_gtest_programs)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" folder "${folder}")
  get_property(records DIRECTORY PROPERTY PN_GTEST_RECORDS)
  set(programs "")
  foreach(record IN LISTS records)
    get_target_property(program ${record} PN_GTEST_PROGRAM)
    get_target_property(sources ${record} SOURCES)
    if(NOT program)
      set(program "${folder}_tests")
      foreach(source IN LISTS sources)
        get_filename_component(source "${source}" ABSOLUTE)
        _pn_gtest_process_setup("${source}" setup)
        if(setup STREQUAL "own")
          string(REGEX REPLACE "_test$" "" program "${record}")
          set(program "${program}_tests")
          set_property(DIRECTORY APPEND PROPERTY PN_GTEST_ALONE ${program})
          break()
        elseif(setup STREQUAL "gui")
          set(program "${folder}_gui_tests")
        endif()
      endforeach()
    endif()
    if(NOT program IN_LIST programs)
      list(APPEND programs ${program})
    endif()
    set_property(DIRECTORY APPEND PROPERTY PN_GTEST_PROGRAM_${program} ${record})
  endforeach()

  get_property(alone DIRECTORY PROPERTY PN_GTEST_ALONE)
  foreach(program IN LISTS programs)
    get_property(members DIRECTORY PROPERTY PN_GTEST_PROGRAM_${program})
    list(LENGTH members count)
    if(program IN_LIST alone AND count GREATER 1)
      message(FATAL_ERROR "Test program ${program} would hold ${members}, and one of them needs its process to itself: "
                          "give the others another PROGRAM")
    endif()
    _pn_link_gtest_program(${program} ${members})
  endforeach()
endfunction()

# Compiles and links one test program from its records and registers its
# cases with CTest.
function(_pn_link_gtest_program program)
  set(records ${ARGN})
  set(kinds SOURCES LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_OPTIONS
            MANUALLY_ADDED_DEPENDENCIES)
  foreach(kind IN LISTS kinds)
    set(all_${kind} "")
  endforeach()
  set(host OFF)
  foreach(record IN LISTS records)
    foreach(kind IN LISTS kinds)
      get_target_property(values ${record} ${kind})
      if(values)
        list(APPEND all_${kind} ${values})
      endif()
    endforeach()
    get_target_property(exports ${record} ENABLE_EXPORTS)
    if(exports)
      set(host ON)
    endif()
    # Building the record's name builds its program; the record itself
    # compiles one empty file.
    set_property(TARGET ${record} PROPERTY SOURCES "${PN_GTEST_RECORD_SOURCE}")
    add_dependencies(${record} ${program})
  endforeach()
  # A source named by several records (a shared fixture) is compiled once.
  set(sources "")
  foreach(source IN LISTS all_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    list(APPEND sources "${source}")
  endforeach()
  set(all_SOURCES ${sources})
  foreach(kind IN LISTS kinds)
    list(REMOVE_DUPLICATES all_${kind})
  endforeach()
  foreach(definition IN LISTS all_COMPILE_DEFINITIONS)
    string(REGEX REPLACE "=.*" "" macro "${definition}")
    if(DEFINED defined_${macro})
      message(FATAL_ERROR "The tests of ${program} (${records}) define ${macro} differently: "
                          "give some of them another PROGRAM")
    endif()
    set(defined_${macro} ON)
  endforeach()

  add_executable(${program} ${all_SOURCES})
  target_link_libraries(${program} PRIVATE ${all_LINK_LIBRARIES})
  target_compile_definitions(${program} PRIVATE ${all_COMPILE_DEFINITIONS})
  target_compile_options(${program} PRIVATE ${all_COMPILE_OPTIONS})
  target_include_directories(${program} PRIVATE ${all_INCLUDE_DIRECTORIES})
  target_link_options(${program} PRIVATE ${all_LINK_OPTIONS})
  if(all_MANUALLY_ADDED_DEPENDENCIES)
    add_dependencies(${program} ${all_MANUALLY_ADDED_DEPENDENCIES})
  endif()
  if(host)
    pn_component_host(${program})
  endif()
  _pn_register_gtest_batches(${program})
endfunction()

# Registers the program's cases with CTest: CTest lists them from the built
# program before it runs the tests (cmake/PelmaroTestBatches.cmake), a
# process per suite by default, per case with PN_TEST_EACH_CASE=1.
function(_pn_register_gtest_batches program)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${program}")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${program}>\")\n"
    "  include(\"${PROJECT_SOURCE_DIR}/cmake/PelmaroTestBatches.cmake\")\n"
    "  pn_gtest_batches(\n"
    "    PROGRAM [==[${program}]==]\n"
    "    EXECUTABLE [==[$<TARGET_FILE:${program}>]==]\n"
    "    WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "    TIMEOUT 120\n"
    "    CTEST_BASE [==[${base}]==]\n"
    "    LIST_FILE \"\${CMAKE_CURRENT_LIST_FILE}\"\n"
    "    ENVIRONMENT [==[${PN_TEST_ENVIRONMENT}]==])\n"
    "else()\n"
    "  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# The environment of every test (pn_add_gtest's cases through their
# batches, and pn_set_test_environment for the others):
#  - a home of the tests' own in the build folder: HOME and the XDG base
#    folders, so that no test reads or writes the account's home (the test
#    programs refuse to run with it, tests/support/gtest_main.cpp; each
#    pntest::Sandbox moves HOME into itself as well). Writable, for Qt's
#    caches, fontconfig's and the X tools';
#  - headless Qt, and no OpenGL through the X server for the checks on a
#    real display: none of them draws with GL, and a machine's GL driver
#    (Mesa's, loaded by Qt's GLX integration) leaks in ways the leak check
#    reports after every case passed.
set(PN_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(PN_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QT_XCB_GL_INTEGRATION=none"
  "HOME=${PN_TEST_HOME}"
  "XDG_CONFIG_HOME=${PN_TEST_HOME}/.config"
  "XDG_DATA_HOME=${PN_TEST_HOME}/.local/share"
  "XDG_CACHE_HOME=${PN_TEST_HOME}/.cache"
  "XDG_STATE_HOME=${PN_TEST_HOME}/.local/state"
  "XDG_RUNTIME_DIR=${PN_TEST_HOME}/run")
foreach(folder "" .config .local/share .cache .local/state)
  file(MAKE_DIRECTORY "${PN_TEST_HOME}/${folder}")
endforeach()
file(MAKE_DIRECTORY "${PN_TEST_HOME}/run")
file(CHMOD "${PN_TEST_HOME}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# pn_set_test_environment(): gives every test that add_test added in the
# current folder the tests' environment (PN_TEST_ENVIRONMENT, in place of an
# ENVIRONMENT of its own). Called at the end of each folder that adds a
# test with add_test; pn_add_gtest's cases have it already.
function(pn_set_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${PN_TEST_ENVIRONMENT}")
  endif()
endfunction()

# The one (empty) source of every pn_add_gtest record.
set(PN_GTEST_RECORD_SOURCE "${CMAKE_BINARY_DIR}/pn_gtest_record.cpp")
if(NOT EXISTS "${PN_GTEST_RECORD_SOURCE}")
  file(WRITE "${PN_GTEST_RECORD_SOURCE}" "// Compiled in place of a test record's sources, which its program compiles.\n")
endif()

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

# Unity batches: a source that brings a namespace in for the whole file
# (a "using namespace" at file scope, other than the literal operators)
# hands it to every file after it in its batch, where another namespace of
# the same names, or the file's own, makes them ambiguous (dialog control
# ids, mode codes). So each target's sources are batched by the namespaces
# they bring in: only files that bring in the same ones (or none) share a
# batch, at most PN_UNITY_BATCH of them. Called once, at the end of the
# top-level CMakeLists.txt.
set(PN_UNITY_BATCH 8)
function(pn_unity_batches)
  set(folders "${PROJECT_SOURCE_DIR}")
  set(targets "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(more DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${more})
    get_property(here DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(kind ${target} TYPE)
    if(NOT unity OR kind STREQUAL "INTERFACE_LIBRARY" OR kind STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(keys "")
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
      set(lines "")
      if(EXISTS "${path}")
        file(STRINGS "${path}" lines REGEX "^using namespace ")
        list(FILTER lines EXCLUDE REGEX "literals")
        list(SORT lines)
      endif()
      string(MAKE_C_IDENTIFIER "u${lines}" key)
      if(NOT key IN_LIST keys)
        list(APPEND keys ${key})
        set(count_${key} 0)
      endif()
      math(EXPR batch "${count_${key}} / ${PN_UNITY_BATCH}")
      math(EXPR count_${key} "${count_${key}} + 1")
      list(FIND keys ${key} index)
      set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${index}_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    foreach(key IN LISTS keys)
      unset(count_${key})
    endforeach()
  endforeach()
endfunction()

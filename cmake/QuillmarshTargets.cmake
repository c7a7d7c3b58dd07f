# Helpers that turn the source folders into targets. Folders are globbed so that
# a new module is a new file and nothing else.

# All folders below ROOT that hold a header, for the include path.
function(qm_header_dirs out root)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${root}/*.h")
  set(dirs "")
  foreach(h IN LISTS headers)
    get_filename_component(d "${h}" DIRECTORY)
    list(APPEND dirs "${d}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# A product library from every .cpp below DIR; STATIC or SHARED by flavour.
# With no sources yet it is an interface library that carries the include path.
function(qm_product_library name dir shared)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  qm_header_dirs(incs "${dir}")
  if(srcs)
    if(shared)
      add_library(${name} SHARED ${srcs})
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${incs})
    target_link_libraries(${name} PUBLIC host)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${incs})
    target_link_libraries(${name} INTERFACE host)
  endif()
endfunction()

# One GoogleTest executable per folder of tests/, linked to LIBS.
function(qm_test_area area)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${area}_tests ${srcs})
  target_link_libraries(${area}_tests PRIVATE ${A_LIBS} qm_test_main GTest::gtest GTest::gmock)
  target_precompile_headers(${area}_tests REUSE_FROM qm_test_main)
  target_compile_options(${area}_tests PRIVATE -O0 -Winvalid-pch)
  if(QM_UNITY_TESTS)
    set_target_properties(${area}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # fixtures in a file's anonymous namespace are included into the unit, which is fine
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${area}_tests PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${area}_tests PRIVATE
    QM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${area}"
    QM_ADDIN_PATH="$<TARGET_FILE:Quillmarsh>"
    QM_RUNNER_PATH="$<TARGET_FILE:qmhost>")
  if(QM_TEST_PER_PROGRAM AND QM_TEST_SHARDS_${area} GREATER 1)
    # a long program runs as that many shards of its tests, each a process of its own, so
    # that they share the cores and each stays well inside the per-test time limit
    math(EXPR last "${QM_TEST_SHARDS_${area}} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${area}.${shard} COMMAND ${area}_tests)
      set_tests_properties(${area}.${shard} PROPERTIES ENVIRONMENT
        "QM_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;GTEST_TOTAL_SHARDS=${QM_TEST_SHARDS_${area}};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  elseif(QM_TEST_PER_PROGRAM)
    add_test(NAME ${area} COMMAND ${area}_tests)
    set_tests_properties(${area} PROPERTIES ENVIRONMENT "QM_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
  else()
    gtest_discover_tests(${area}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QM_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
  endif()
endfunction()

# Compiles a library in units of up to 16 sources; the sources listed after SKIP (relative
# to the current source folder) keep a unit of their own, since their file-local names or
# macros clash with a neighbour's.
function(qm_unity target)
  cmake_parse_arguments(A "" "" "SKIP" ${ARGN})
  if(NOT QM_UNITY_LIBS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  if(A_SKIP)
    set_source_files_properties(${A_SKIP} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

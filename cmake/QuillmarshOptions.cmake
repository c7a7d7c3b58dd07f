# Build flavour, language level, warnings, sanitizers and compiler cache.

set(QM_FLAVOUR "MSConnect" CACHE STRING "Host flavour: MSConnect, MS2024, MSV8i_SS3 or PDV8i_SS3")
set_property(CACHE QM_FLAVOUR PROPERTY STRINGS MSConnect MS2024 MSV8i_SS3 PDV8i_SS3)
option(QM_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(QM_BUILD_BENCH "Build the benchmarks in bench/" ON)
# One compilation per test folder: the shared test headers are then parsed and
# instantiated once a folder, not once a file (a test file's local names must differ
# from its neighbours').
option(QM_UNITY_TESTS "Compile each test folder as one unit" ON)
option(QM_UNITY_LIBS "Compile the utility library and the product in units of 16 sources" ON)
# Line tables keep file and line in stack traces and sanitizer reports and cut about a
# quarter of the compile time; a debugging session wants the full information.
option(QM_LINE_TABLES_ONLY "Debug information as line tables only (-g1)" OFF)
# About ninety test programs are linked per flavour; lld links them in about half the time.
option(QM_LINK_WITH_LLD "Link with lld when the compiler can use it" OFF)
# CTest runs each test in a process of its own, or each test program once. A sanitized
# program's start and leak check cost about half a second, which 1,500 processes make
# the larger part of a sanitizer run; the plain flavours keep one process a test.
option(QM_TEST_PER_PROGRAM "CTest runs each test program once instead of each test" ${QM_SANITIZE})
# About two hundred test programs link the product. From the static libraries each link
# takes the better part of them (a unity unit brings its fifteen neighbours) and writes a
# program of some 90 MB under the sanitizers; from one shared library built of the same
# objects a link is a fraction of a second.
option(QM_TEST_SHARED_PRODUCT "Test programs link the product as one shared library" OFF)

set(QM_FLAVOUR_DEFS "")
if(QM_FLAVOUR STREQUAL "MSConnect")
  list(APPEND QM_FLAVOUR_DEFS QM_HOST_CONNECT=1 QX_WIDE_TEXT=1)
  set(QM_SHARED_MAKER_LIBS OFF)
elseif(QM_FLAVOUR STREQUAL "MS2024")
  list(APPEND QM_FLAVOUR_DEFS QM_HOST_2024=1 QX_WIDE_TEXT=1)
  set(QM_SHARED_MAKER_LIBS OFF)
elseif(QM_FLAVOUR STREQUAL "MSV8i_SS3")
  list(APPEND QM_FLAVOUR_DEFS QM_HOST_V8I=1 QM_HOST_MSV8I=1 QX_WIDE_TEXT=0)
  set(QM_SHARED_MAKER_LIBS ON)
elseif(QM_FLAVOUR STREQUAL "PDV8i_SS3")
  list(APPEND QM_FLAVOUR_DEFS QM_HOST_V8I=1 QM_HOST_PDV8I=1 QX_WIDE_TEXT=0)
  set(QM_SHARED_MAKER_LIBS ON)
else()
  message(FATAL_ERROR "Unknown QM_FLAVOUR '${QM_FLAVOUR}'")
endif()
message(STATUS "Quillmarsh flavour: ${QM_FLAVOUR} (maker libraries shared: ${QM_SHARED_MAKER_LIBS})")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

# Release builds (the benchmarks' build) are optimised across files: the per-element reader
# and matcher spread over many of them, and their code must stay close together to be fast.
include(CheckIPOSupported)
check_ipo_supported(RESULT QM_HAVE_IPO OUTPUT QM_IPO_WHY LANGUAGES CXX)
if(QM_HAVE_IPO)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
else()
  message(STATUS "No link-time optimisation: ${QM_IPO_WHY}")
endif()

add_compile_options(-Wall -Wextra)
add_compile_definitions(${QM_FLAVOUR_DEFS})

if(QM_LINE_TABLES_ONLY)
  add_compile_options(-g1)   # after the configuration's -g, so it wins
endif()

# lld cannot read gcc's link-time optimisation objects: a Release build links with the default
if(QM_LINK_WITH_LLD AND QM_HAVE_IPO AND CMAKE_BUILD_TYPE STREQUAL "Release")
  message(STATUS "Release is optimised across files; linking with the default linker, not lld")
elseif(QM_LINK_WITH_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QM_HAVE_LLD)
  if(QM_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "lld not usable here; linking with the default linker")
  endif()
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The ODBC manager loads its installer library and the drivers, and the runner the add-in
  # that brings the manager, only while they are used; once unmapped, what they keep in their
  # own tables reads to the leak check as lost. A sanitized program holds both for its life.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--push-state,--no-as-needed,-lodbc,-lodbcinst,--pop-state>")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # the host's hook and callback tables hold untyped function pointers, as the platform's
    # do; clang alone checks each call's type against the function's own
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

find_program(QM_CCACHE ccache)
if(QM_CCACHE)
  # the precompiled test header is cached only with these allowances; without the
  # build folder in the key, a source that compiles alike in two flavours (most of the
  # stand-in host) is compiled once for both
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_NOHASHDIR=true "${QM_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_NOHASHDIR=true "${QM_CCACHE}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")   # else clang's header is never cached
  endif()
endif()

# Shared libraries find each other in the build tree.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

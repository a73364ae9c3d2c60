# Platform variants: a module whose code differs by processor or by system has one source file
# per variant, named <module>_<variant>.cpp, and a build compiles exactly one of them (at most
# one, for a module that only some platforms have). The variants are tried in this order, and the
# first file that exists is taken:
#   <module>_x86_64.cpp    when DEPOSITORS_PROCESSOR is x86_64
#   <module>_linux.cpp     on Linux (the system's name in small letters: windows, darwin, ...)
#   <module>_posix.cpp     on every system but Windows
#   <module>_portable.cpp  everywhere: the fallback of both kinds

# The processor whose variants are compiled: x86_64 on 64-bit x86 (every such processor has
# SSE2; what goes further is chosen at run time), portable elsewhere. A configure may ask for
# the portable forms on x86-64 too: -DDEPOSITORS_PROCESSOR=portable.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(depositors_native_processor x86_64)
else()
    set(depositors_native_processor portable)
endif()
set(DEPOSITORS_PROCESSOR ${depositors_native_processor} CACHE STRING
    "Processor variants to compile: x86_64 (on 64-bit x86 only) or portable")
set_property(CACHE DEPOSITORS_PROCESSOR PROPERTY STRINGS x86_64 portable)
if(NOT DEPOSITORS_PROCESSOR STREQUAL "portable"
   AND NOT DEPOSITORS_PROCESSOR STREQUAL depositors_native_processor)
    message(FATAL_ERROR "DEPOSITORS_PROCESSOR=${DEPOSITORS_PROCESSOR} does not fit this build's "
                        "processor (${CMAKE_SYSTEM_PROCESSOR}, ${CMAKE_SIZEOF_VOID_P}-byte "
                        "pointers): use ${depositors_native_processor} or portable")
endif()
message(STATUS "Processor variants: ${DEPOSITORS_PROCESSOR}")

# Adds to `target` the variant of `module` (a path relative to the calling folder, without the
# suffix) that fits this build, records it in the target's property
# DEPOSITORS_VARIANT_<module> (x86_64, linux, ...), for tests that must know which one runs, and
# prints it while configuring. PORTABLE_ON <system>... takes the portable form on those systems
# (CMAKE_SYSTEM_NAME values), where the others cannot be used. SUFFIX <text> looks for
# <module>_<variant><text>.cpp (a test's _test), and OPTIONAL adds nothing where no variant fits
# (the property is then "none"), for what only some platforms have: a vector form, tests of
# FIFOs, of huge pages.
function(depositors_add_variant target module)
    cmake_parse_arguments(PARSE_ARGV 2 variant "OPTIONAL" "SUFFIX" "PORTABLE_ON")
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
    set(candidates)
    if(NOT CMAKE_SYSTEM_NAME IN_LIST variant_PORTABLE_ON)
        if(NOT DEPOSITORS_PROCESSOR STREQUAL "portable")
            list(APPEND candidates ${DEPOSITORS_PROCESSOR})
        endif()
        list(APPEND candidates ${system})
        if(NOT WIN32)
            list(APPEND candidates posix)
        endif()
    endif()
    list(APPEND candidates portable)
    get_filename_component(name ${module} NAME)
    foreach(candidate IN LISTS candidates)
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${module}_${candidate}${variant_SUFFIX}.cpp)
        if(EXISTS ${source})
            target_sources(${target} PRIVATE ${source})
            set_property(TARGET ${target} PROPERTY DEPOSITORS_VARIANT_${name} ${candidate})
            message(STATUS "Variant of ${target} ${module}: ${candidate}")
            return()
        endif()
    endforeach()
    if(variant_OPTIONAL)
        set_property(TARGET ${target} PROPERTY DEPOSITORS_VARIANT_${name} none)
        message(STATUS "Variant of ${target} ${module}: none")
        return()
    endif()
    message(FATAL_ERROR "${module}: no variant for this build (looked for ${module}_<variant>.cpp "
                        "with the variants ${candidates})")
endfunction()

# Rebuilds data/ from Assets/ into a scratch directory and compares the two, both ways:
# every file the builder writes must be committed byte for byte, and every committed mesh,
# effect and material file must come from a source.
cmake_minimum_required(VERSION 3.20)
foreach(variable IN ITEMS BUILDER ASSETS DATA OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${BUILDER}" build "${ASSETS}" "${OUTPUT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The builder failed (exit ${result}):\n${errors}")
endif()

file(GLOB rebuilt RELATIVE "${OUTPUT}" "${OUTPUT}/*")
file(GLOB committed RELATIVE "${DATA}" "${DATA}/*.msh" "${DATA}/*.effect" "${DATA}/*.material")
set(problems "")
foreach(name IN LISTS rebuilt)
    if(NOT EXISTS "${DATA}/${name}")
        list(APPEND problems "data/${name} is built from Assets/ but not committed")
    else()
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${name}" "${DATA}/${name}"
            RESULT_VARIABLE different)
        if(different)
            list(APPEND problems "data/${name} differs from what the builder writes")
        endif()
    endif()
endforeach()
foreach(name IN LISTS committed)
    if(NOT name IN_LIST rebuilt)
        list(APPEND problems "data/${name} is committed, but nothing in Assets/ builds it")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "${text}\nAfter editing Assets/, rebuild data/ with: AssetBuilder build Assets data")
endif()
list(LENGTH rebuilt count)
message(STATUS "All ${count} built files match the committed data/")

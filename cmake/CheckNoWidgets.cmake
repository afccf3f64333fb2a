# cmake -DPROGRAM=<file> -P CheckNoWidgets.cmake
# Fails when the program loads the widget or print-support libraries of Qt:
# the maintenance tool runs on servers without a desktop.

cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM)
    message(FATAL_ERROR "PROGRAM is not set")
endif()
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE libraries ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${PROGRAM} failed: ${errors}")
endif()
string(REGEX MATCHALL "libQt6(Widgets|PrintSupport)[^ \t\n]*" widget_libraries "${libraries}")
if(widget_libraries)
    message(FATAL_ERROR "${PROGRAM} loads ${widget_libraries}")
endif()
message(STATUS "${PROGRAM} loads no widget library")

# cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
# Fails when a file includes a header of a layer above its own. Each folder of
# the source tree lists the folders its files may include; a folder not listed
# here is an error too, so a new one has to be placed in a layer.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

set(core platform/values platform/storage platform/data platform/system)
# The dealership without windows, bottom up: the tables, the rules, and the
# data module with the data folder; and its windows, bottom up: each folder may
# include the folders before it.
set(rules schema rules database)
set(windows directories documents blank_forms printing goods reporting_file output_documents shell)

# Inside the core: values below storage below data sets; the system services
# stand on the values alone.
set(allowed_platform/values platform/values)
set(allowed_platform/storage platform/values platform/storage)
set(allowed_platform/data platform/values platform/storage platform/data)
set(allowed_platform/system platform/values platform/system)
# The report engine paints without widgets; the controls, the designer and
# the preview stand on it.
set(allowed_platform/report ${core} platform/report)
set(allowed_platform/ui ${core} platform/report platform/ui)
set(allowed_platform/reportui ${core} platform/report platform/ui platform/reportui)
set(ui platform/report platform/ui platform/reportui)
# The password setting and the compactor stand on the core alone: the
# compactor program links nothing else.
set(allowed_password ${core} password)
set(allowed_compactor ${core} password compactor)

# Each folder of an ordered list may include the folders before it and itself.
function(allow_in_order below)
    set(seen ${below})
    foreach(folder IN LISTS ARGN)
        list(APPEND seen ${folder})
        set(allowed_${folder} ${seen} PARENT_SCOPE)
    endforeach()
endfunction()
allow_in_order("${core};platform/report;password" ${rules})
allow_in_order("${core};${ui};password;${rules}" ${windows})
set(allowed_tool ${core} platform/report password compactor ${rules} tool)

# Qt modules above QtCore, which the core does not link.
set(core_forbidden_qt "QtGui|QtWidgets|QtPrintSupport")

set(project_folders ${core} password compactor ${ui} ${rules} ${windows} tool)
set(violations "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT DEFINED allowed_${dir})
        list(APPEND violations "${file}: folder '${dir}' belongs to no layer")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
        get_filename_component(header_dir ${header} DIRECTORY)
        if(header_dir IN_LIST project_folders AND NOT header_dir IN_LIST allowed_${dir})
            list(APPEND violations "${file}: includes ${header} from a layer above")
        endif()
        if(dir IN_LIST core AND header MATCHES "^(${core_forbidden_qt})/")
            list(APPEND violations "${file}: includes ${header}, the core links QtCore only")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Upward includes:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "Layers checked: ${count} files, no upward include")

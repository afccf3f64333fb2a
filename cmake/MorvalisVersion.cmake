# Version strings embedded in the program files, and the maker's details
# shown in the About window. All of them are build settings; the product and
# file versions are the project version.

set(MORVALIS_FILE_DESCRIPTION "Оформление документов продажи автотранспорта и складской учет" CACHE STRING
    "Description of the Morvalis program file in the version strings (FileDescription)")
set(MORVALIS_COMPANY_NAME "Morvalis" CACHE STRING "Maker's name in the version strings (CompanyName)")
set(MORVALIS_LEGAL_COPYRIGHT "© Morvalis" CACHE STRING "Copyright notice in the version strings (LegalCopyright)")
set(MORVALIS_VERSION_COMMENTS "" CACHE STRING "Comments in the version strings; empty leaves them out (read as n/a)")
set(MORVALIS_VERSION_TRANSLATION "041904E3" CACHE STRING
    "Translation key of the version strings: language and code page, 4 + 4 hex digits")
set(MORVALIS_EDITION "Лорвена" CACHE STRING "Edition name shown in the About window")
set(MORVALIS_MAKER_WEB "https://www.morvalis.example" CACHE STRING "Maker's web address (About window)")
set(MORVALIS_MAKER_EMAIL "info@morvalis.example" CACHE STRING "Maker's e-mail address (About window)")
set(MORVALIS_MAKER_PHONES "+7 (000) 000-00-00" CACHE STRING "Maker's telephone numbers (About window)")
set(MORVALIS_MAKER_RIGHTS "Все права защищены." CACHE STRING "Rights line (About window)")

if(NOT MORVALIS_VERSION_TRANSLATION MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
    message(FATAL_ERROR "MORVALIS_VERSION_TRANSLATION must be eight hexadecimal digits, not '${MORVALIS_VERSION_TRANSLATION}'")
endif()

# The text of a C++ string literal (without the quotes) holding `value`.
function(_morvalis_c_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(_MORVALIS_VERSION_TEMPLATE_DIR ${CMAKE_CURRENT_LIST_DIR})

# morvalis_embed_version(<executable> DESCRIPTION <text>)
# Compiles the version block of <executable> into it: a ".morvalis_version"
# section that TFVerInfo reads back. An empty value leaves its name out.
function(morvalis_embed_version target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION" "")
    get_target_property(file_name ${target} OUTPUT_NAME)
    if(NOT file_name)
        set(file_name ${target})
    endif()
    # One variable per name: values may hold ";", which a CMake list would split.
    set(value_CompanyName "${MORVALIS_COMPANY_NAME}")
    set(value_FileDescription "${ARG_DESCRIPTION}")
    set(value_FileVersion "${PROJECT_VERSION}")
    set(value_InternalName "${target}")
    set(value_LegalCopyright "${MORVALIS_LEGAL_COPYRIGHT}")
    set(value_OriginalFilename "${file_name}")
    set(value_ProductName "${PROJECT_NAME}")
    set(value_ProductVersion "${PROJECT_VERSION}")
    set(value_Comments "${MORVALIS_VERSION_COMMENTS}")
    set(entries "    \"Translation=${MORVALIS_VERSION_TRANSLATION}\\0\"\n")
    foreach(name CompanyName FileDescription FileVersion InternalName LegalCopyright
                 OriginalFilename ProductName ProductVersion Comments)
        if(NOT "${value_${name}}" STREQUAL "")
            _morvalis_c_string(literal "${value_${name}}")
            string(APPEND entries "    \"${name}=${literal}\\0\"\n")
        endif()
    endforeach()
    set(MORVALIS_VERSION_ENTRIES "${entries}")
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
    configure_file(${_MORVALIS_VERSION_TEMPLATE_DIR}/VersionBlock.cpp.in ${generated} @ONLY)
    target_sources(${target} PRIVATE ${generated})
endfunction()

# morvalis_maker_details(<library>)
# Compiles mv::makerDetails() (shell/MakerDetails.h) into <library>.
function(morvalis_maker_details target)
    foreach(var EDITION MAKER_WEB MAKER_EMAIL MAKER_PHONES MAKER_RIGHTS)
        _morvalis_c_string(MORVALIS_${var}_LITERAL "${MORVALIS_${var}}")
    endforeach()
    set(MORVALIS_MAJOR_VERSION_LITERAL "${PROJECT_VERSION_MAJOR}")
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/MakerDetails.cpp)
    configure_file(${_MORVALIS_VERSION_TEMPLATE_DIR}/MakerDetails.cpp.in ${generated} @ONLY)
    target_sources(${target} PRIVATE ${generated})
endfunction()

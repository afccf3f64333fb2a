# Compiler settings shared by every target of our own code.
function(morvalis_target_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_NO_FOREACH
        QT_NO_URL_CAST_FROM_STRING
        QT_NO_KEYWORDS)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${MORVALIS_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${MORVALIS_UNITY_BATCH_SIZE})
endfunction()

# Unity builds: the files of a target are compiled in batches, each batch one
# translation unit, so the Qt and standard headers are read and instantiated
# once per batch instead of once per file. Names at file scope (anonymous
# namespaces, static functions, using-declarations) must therefore be unique
# within a target. -DMORVALIS_UNITY_BUILD=OFF compiles file by file, which
# rebuilds less after a change of one file.
option(MORVALIS_UNITY_BUILD "Compile the files of each target in batches" ON)
set(MORVALIS_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")

option(MORVALIS_PRECOMPILED_HEADERS "Precompile the Qt and standard headers of the libraries and test programs" ON)

# morvalis_precompile(<target> [CORE] [TESTS])
# Compiles the Qt and standard headers nearly every file of <target> reads
# once per target instead of once per file; CORE leaves out the widget
# headers (for targets that link QtCore only), TESTS adds GoogleTest and Qt
# Test. Worth it for targets of many files; a program of one file gains
# nothing. Every file still includes what it uses: the build without
# (-DMORVALIS_PRECOMPILED_HEADERS=OFF) and clang-tidy see no precompiled
# header.
function(morvalis_precompile target)
    if(NOT MORVALIS_PRECOMPILED_HEADERS)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 ARG "CORE;TESTS" "" "")
    set(headers
        <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <stdexcept> <utility> <vector>
        <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QRegularExpression>
        <QString> <QStringList> <QTimer> <QVariant>)
    if(NOT ARG_CORE)
        list(APPEND headers
            <QAction> <QApplication> <QDialog> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QPainter>
            <QPushButton> <QVBoxLayout> <QWidget>)
    endif()
    if(ARG_TESTS)
        list(APPEND headers <gtest/gtest.h> <QTemporaryDir> <QTest>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

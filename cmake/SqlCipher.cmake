# SQLCipher exports the same unversioned sqlite3_* symbols as the plain
# SQLite library. Linking the static archive into every executable makes
# sure our copy is the one that answers, whatever else the process loads.
find_path(SQLCIPHER_INCLUDE_DIR sqlite3.h PATHS /usr/include/sqlcipher NO_DEFAULT_PATH REQUIRED)
find_library(SQLCIPHER_STATIC_LIB NAMES libsqlcipher.a REQUIRED)

add_library(sqlcipher_static INTERFACE)
target_include_directories(sqlcipher_static SYSTEM INTERFACE ${SQLCIPHER_INCLUDE_DIR})
target_compile_definitions(sqlcipher_static INTERFACE SQLITE_HAS_CODEC)
target_link_libraries(sqlcipher_static INTERFACE ${SQLCIPHER_STATIC_LIB} PkgConfig::OPENSSL_CRYPTO pthread dl m)

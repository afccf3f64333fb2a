#pragma once

#include <QString>

namespace mv {

// The maker's details shown in the About window. They are build settings
// (CMake cache variables, see cmake/MorvalisVersion.cmake), compiled in.
struct MakerDetails {
    QString edition;      // edition name, e.g. "Morvalis"
    QString majorVersion; // shown beside the edition name
    QString webAddress;   // the maker's web site, opened on a click
    QString email;
    QString phones;
    QString rights; // the rights line
};

// The details this program was built with.
const MakerDetails &makerDetails();

} // namespace mv

#pragma once

#include <QIcon>

namespace mv::icons {

// Small glyphs drawn in code for the buttons inside the boxes, in the
// palette's text colour, so they need no image files and follow the theme.
QIcon ellipsis();
QIcon minus();
QIcon dropDown();
QIcon calculator();

} // namespace mv::icons

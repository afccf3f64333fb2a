#pragma once

#include <QPixmap>
#include <QSize>

namespace mv {

// The pictures of the splash, the logo panel and the About window, painted
// by the program itself so that no image file has to travel with it.
enum class ShellPicture { Emblem, Vehicle, Splash };

QPixmap shellPicture(ShellPicture picture, QSize size);

} // namespace mv

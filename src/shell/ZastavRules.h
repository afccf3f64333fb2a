#pragma once

#include <QColor>
#include <QString>

namespace mv {

// The time the program has been running, counted in timer ticks (one a
// second); a tick the system delays or drops is not made up.
struct ElapsedCounter {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    void tick();
    // "hh:mm:ss"; a part of 9 or less gets one leading zero, a larger part is
    // written in full, so 100 hours show as "100:00:00".
    QString text() const;
};

// Colours are kept in Data.ini as a Windows colour reference (0x00BBGGRR)
// written as a signed decimal integer.
QColor colourFromReference(int reference);
int colourReference(const QColor &colour);

// The main window's default background, a light cream.
inline constexpr int DefaultZastavColour = 14086127;
// The fixed colour of the inner panel with the logo and the buttons.
inline constexpr int InnerPanelColour = 13805698;

} // namespace mv

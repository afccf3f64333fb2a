#pragma once

#include <QString>

namespace mv {

// The embedded engine's message about a statement (always English: "no such
// table: Baza", "near \"FRM\": syntax error", "parser stack overflow") said
// in Russian for the user, names quoted as the engine gives them. A message
// not known here gives a general Russian text; the engine's words belong in
// the error's detail either way.
QString engineMessageInRussian(const QString &engineText);

} // namespace mv

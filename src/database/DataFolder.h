#pragma once

#include <QString>

#include <functional>

namespace mv {

// Where the program keeps its data folder (the database, Data.ini, layouts,
// templates).
//
// A folder "Data" beside the program is used whenever it exists: the build
// tree and a copy carried on a removable disk (the portable mode). An
// installed program has none, since its own folder is not the user's to
// write, and keeps each user's data in the per-user folder instead.
struct DataFolderPlaces {
    QString programDir; // the folder holding the program
    // The per-user data folder ($XDG_DATA_HOME/morvalis); empty: the
    // portable folder only, and its absence is an error.
    QString perUserDir;
    // The read-only templates an installed program ships; may be empty or
    // missing, the built-in layouts then stand in.
    QString templatesDir;
};

// The places of a program installed in `programDir`: the per-user folder from
// $XDG_DATA_HOME (an absolute path) or ~/.local/share, and the templates in
// the installation's data directory, found relative to the program so that
// an unpacked copy of the package finds its own.
DataFolderPlaces installedDataFolderPlaces(const QString &programDir);

// "Data" beside the program.
QString portableDataFolder(const QString &programDir);

// The folder the rule picks, whether or not it exists yet.
QString chosenDataFolder(const DataFolderPlaces &places);

// Finds the data folder and returns its canonical path. The per-user folder
// is made ready on every start: created (owner only) when missing, given a
// fresh encrypted database (owner only) when it has none and Data.ini names
// no other, and the shipped templates it lacks. Throws InOutError with a
// Russian message when the folder is missing (portable only), cannot be made
// or cannot be written.
QString prepareDataFolder(const DataFolderPlaces &places, const std::function<QString()> &password);

} // namespace mv

#pragma once
// The ten levels' data, loaded and validated once per process before any scene is built: a bad file
// stops the game from starting, with the message naming the file and the field.
#include <string>

#include "content/level_file.hpp"

namespace content {

constexpr int kLevelCount = 10;

// Where the level files are read from (the source tree's content/levels unless set).
void setLevelsDir(std::string dir);
const std::string& levelsDir();
// Loads all ten files; throws LevelFileError on the first bad one. Later calls return at once.
void loadLevels();
// Level n (1 to 10); loadLevels() must have succeeded.
const LevelFile& level(int n);

// The free-drive road of the shared environment, for free mode entered before any level.
const roads::Route& freeDriveRoute();
constexpr float kFreeDriveWidth = 8;

}  // namespace content

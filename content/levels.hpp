#pragma once
// The ten levels' data, loaded and validated once per process before any scene is built: a bad file
// stops the game from starting, with the message naming the file and the field.
#include <string>
#include <vector>

#include "content/level_file.hpp"

namespace content {

constexpr int kLevelCount = 10;

// Where the level files are read from: the folder set here, else the first of levelsDirCandidates()
// that holds level01.json. A game without its level files throws LevelFileError naming where it looked.
void setLevelsDir(std::string dir);
const std::string& levelsDir();
// The places the game's level files may be, in order: "levels" beside the executable (the build tree
// links it there), then the installed share/haulroad/levels next to the executable's bin folder.
std::vector<std::string> levelsDirCandidates();
// Loads all ten files; throws LevelFileError on the first bad one. Later calls return at once.
void loadLevels();
// Level n (1 to 10); loadLevels() must have succeeded.
const LevelFile& level(int n);

// The free-drive road of the shared environment, for free mode entered before any level.
const roads::Route& freeDriveRoute();
constexpr float kFreeDriveWidth = 8;

}  // namespace content

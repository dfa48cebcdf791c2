#pragma once

#include <QString>

// Shows a file in the desktop's file manager, selected in its folder (the
// row buttons and menus of the music and downloads pages). Each platform
// has its own source file; the rest of the program never asks which.
//
// GUI thread. reveal() never waits for the file manager.
class FileRevealer
{
public:
    FileRevealer() = delete;

    // False, and nothing done, unless path is absolute and something
    // exists there. Otherwise the file manager is asked to show it; when
    // none answers, the folder holding it opens with the desktop's handler.
    static bool reveal(const QString &path);
};

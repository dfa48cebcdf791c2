#pragma once

#include <memory>

#include "widgets/standindialog.h"

class QLabel;
struct Entity_Music;

// STAND-IN for the track information dialog of a finished download, until
// the dialogs area builds it: it shows the track's name and the downloaded
// file's path. It takes the record.
class Musicinfo2_Dialog : public StandinDialog
{
    Q_OBJECT
public:
    Musicinfo2_Dialog(Entity_Music *music, QWidget *parent = nullptr);
    ~Musicinfo2_Dialog() override;

    QLabel *nameLabel() const { return m_name; }
    QLabel *pathLabel() const { return m_path; }

private:
    std::unique_ptr<Entity_Music> m_music;
    QLabel *m_name;
    QLabel *m_path;
};

#pragma once

#include <memory>

#include "widgets/dropshadowdialog.h"

class PlayListItem;
struct Entity_Music;

// STAND-IN for the one-track download dialog, which the downloads area
// builds later (it will replace this file). It has the real dialog's name,
// constructor, reloadCenter() and signals, and keeps the track record it was
// given so that the callers can be checked; it prices and downloads nothing.
class DownloadDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit DownloadDialog(QWidget *parent = nullptr);
    ~DownloadDialog() override;

    // Takes ownership of music.
    void reloadCenter(Entity_Music *music);
    void reloadCenter(PlayListItem *item);

    // The record given last; null before the first call.
    const Entity_Music *music() const { return m_music.get(); }

signals:
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_ChangeUser();
    void signal_ChangeToDownloadTab();

private:
    std::unique_ptr<Entity_Music> m_music;
};

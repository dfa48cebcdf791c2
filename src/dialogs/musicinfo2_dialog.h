#pragma once

#include <QString>

#include "dialogs/skinneddialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
struct Entity_Music;

// The information of one downloaded track: name, file place, size, play
// time and format, with "打开" showing the file in the file manager. The
// fields are copied when the dialog is built, so the opener may free its
// record at once; the dialog never changes anything.
//
// GUI thread only.
class Musicinfo2_Dialog : public SkinnedDialog
{
    Q_OBJECT
public:
    Musicinfo2_Dialog(Entity_Music *music, QWidget *parent = nullptr);
    ~Musicinfo2_Dialog() override;

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *placeEdit() const { return m_placeEdit; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    QLabel *playTimeLabel() const { return m_playTimeLabel; }
    QLabel *formatLabel() const { return m_formatLabel; }
    QPushButton *revealButton() const { return m_revealButton; }
    QPushButton *returnButton() const { return m_returnButton; }

private slots:
    void bntQ2_Click();
    void bntQ3_Click();

private:
    QString m_filePath;
    QLineEdit *m_nameEdit;
    QLineEdit *m_placeEdit;
    QLabel *m_sizeLabel;
    QLabel *m_playTimeLabel;
    QLabel *m_formatLabel;
    QPushButton *m_revealButton;
    QPushButton *m_returnButton;
};

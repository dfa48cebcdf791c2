#pragma once

#include "widgets/dropshadowdialog.h"

class QSlider;

// STAND-IN for the skin chooser that the settings dialogs build later (it
// will replace this file). Like the real chooser it is a frameless popup
// shown with show() that hides itself when its window loses activation, and
// it reports a picture skin, a colour skin or a transparency by the real
// signals; it offers the built-in skins only. GUI thread only.
class ChangeSkin_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit ChangeSkin_Dialog(QWidget *parent = nullptr);
    ~ChangeSkin_Dialog() override;

    // While true, choices are ignored: the opener sets it around show(), so
    // that showing the chooser never applies a skin by itself.
    bool ignoreSelection = false;

signals:
    void skinClicked(QString skinName);
    void skinColorClicked(QString skinName);
    void skinOpacity(int percent);

protected:
    void changeEvent(QEvent *event) override;

private:
    QSlider *m_opacity = nullptr;
};

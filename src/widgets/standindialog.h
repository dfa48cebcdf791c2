#pragma once

#include "widgets/dropshadowdialog.h"

class QLabel;
class QVBoxLayout;
class PushButton;

// Base of the stand-in dialogs below (equaliser, settings, about, sound
// quality test): a frameless dialog with a title band, a close button and
// one line of text. Each derived class is a stand-in that its own area
// replaces, keeping the class name, constructor, signals and slots.
class StandinDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    StandinDialog(const QString &title, const QString &text, QWidget *parent);
    ~StandinDialog() override;

    PushButton *closeButton() const { return m_closeButton; }

protected:
    QVBoxLayout *body() const { return m_body; }
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    PushButton *m_closeButton;
    QVBoxLayout *m_body;
};

#pragma once

#include "widgets/dropshadowdialog.h"

class PushButton;
class QHBoxLayout;
class QLabel;

// The frame the option dialogs share: the drop-shadow dialog with the
// member's skin picture painted behind it and a white body from a given
// line down, so that the skin shows as a band behind the title row, and a
// title row of logo, white title and close button.
//
// GUI thread only.
class SkinnedDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    ~SkinnedDialog() override;


    QLabel *titleLabel() const { return m_titleLabel; }
    PushButton *titleCloseButton() const { return m_closeButton; }

protected:
    // bodyTop: the first line of the white body.
    SkinnedDialog(int bodyTop, QWidget *parent);

    // The title row: a 16 x 16 logo and the title, centred vertically, a
    // stretch and the close button at the top, which closes the dialog.
    QHBoxLayout *makeTitleRow(const QString &title, int titleHeight);
    void paintEvent(QPaintEvent *event) override;

private:
    int m_bodyTop;
    QLabel *m_titleLabel = nullptr;
    PushButton *m_closeButton = nullptr;
};

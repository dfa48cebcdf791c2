#pragma once

#include "widgets/standinpage.h"

class QLabel;

// STAND-IN until the phone-transfer area supplies its page: it shows the
// QR picture that the main window wrote (QrPicture::path()) and the
// computer's address, read again each time the page shows.
class M_Transfer_Widget : public StandinPage
{
    Q_OBJECT
public:
    explicit M_Transfer_Widget(QWidget *parent = nullptr);
    ~M_Transfer_Widget() override;

    QLabel *pictureLabel() const { return m_picture; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_picture;
};

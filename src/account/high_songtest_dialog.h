#pragma once

#include "widgets/standindialog.h"

// STAND-IN until the account area supplies the sound-quality test: the
// dialog that plays a sample in low and high quality; vipUpgrade() asks
// the opener for the top-up page.
class High_SongTest_Dialog : public StandinDialog
{
    Q_OBJECT
public:
    explicit High_SongTest_Dialog(QWidget *parent = nullptr);
    ~High_SongTest_Dialog() override;

    // The argument is not used; starts loading the samples.
    void setList(QString list);
    int setListCalls() const { return m_setListCalls; }

signals:
    void vipUpgrade();

private:
    int m_setListCalls = 0;
};

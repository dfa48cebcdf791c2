#pragma once

#include "widgets/standinpage.h"

// STAND-IN until the downloads area supplies the downloads page:
// loadDownloadList() runs each time its tab opens.
class M_Download_Widget3 : public StandinPage
{
    Q_OBJECT
public:
    explicit M_Download_Widget3(QWidget *parent = nullptr);
    ~M_Download_Widget3() override;

    int loadCount() const { return m_loads; }

public slots:
    void loadDownloadList();

private:
    int m_loads = 0;
};

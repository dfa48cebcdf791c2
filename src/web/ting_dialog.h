#pragma once

#include "webview/webpagedialog.h"

// The listeners of a track ("正在听"). Modal; GUI thread only.
class Ting_Dialog : public WebPageDialog
{
    Q_OBJECT
public:
    explicit Ting_Dialog(qint64 musicId, QWidget *parent = nullptr);
    ~Ting_Dialog() override;

    qint64 musicId() const { return m_musicId; }

private:
    qint64 m_musicId;
};

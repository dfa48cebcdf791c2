#pragma once

#include <QStringList>

#include "widgets/standinpage.h"

class RadioManager;

// STAND-IN until the radio page arrives: it makes the radio manager and
// takes the stations and collect requests of the web pages (kept, so the
// relays can be followed).
class M_Radio_Widget3 : public StandinPage
{
    Q_OBJECT
public:
    explicit M_Radio_Widget3(QWidget *parent = nullptr);
    ~M_Radio_Widget3() override;

    QStringList addedRadios() const { return m_added; }
    QStringList collectRequests() const { return m_collected; }

public slots:
    void addRadio(QString json);
    void collectRadioAuthor(QString json);

private:
    RadioManager *m_manager;
    QStringList m_added;
    QStringList m_collected;
};

#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// Base of the stand-in pages of the left column's page stack: a heading and
// a hint on the tab strip's dark ground. Each derived page is a stand-in
// that its own area replaces, keeping the class name, constructor and
// slots.
class StandinPage : public QWidget
{
    Q_OBJECT
public:
    StandinPage(const QString &heading, const QString &hint, QWidget *parent);
    ~StandinPage() override;

    QLabel *headingLabel() const { return m_heading; }
    QLabel *hintLabel() const { return m_hint; }

protected:
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_heading;
    QLabel *m_hint;
    QVBoxLayout *m_body;
};

#pragma once

#include <QObject>

// STAND-IN until the radio page arrives: the radio list of the radio page
// with its current row, which the exit sequence stores.
class RadioModel : public QObject
{
    Q_OBJECT
public:
    explicit RadioModel(QObject *parent = nullptr);
    ~RadioModel() override;

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int row) { m_current = row; }

private:
    int m_current = 0;
};

// STAND-IN until the radio page arrives: the radio manager singleton.
class RadioManager : public QObject
{
    Q_OBJECT
public:
    explicit RadioManager(QObject *parent = nullptr);
    ~RadioManager() override;

    static RadioManager *instance();
    RadioModel *selectedPlayList() const { return m_model; }

private:
    static RadioManager *m_instance;
    RadioModel *m_model;
};

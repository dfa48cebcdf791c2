#pragma once

#include <QWidget>

#include <functional>

class QShowEvent;

// A page of a stack that the member does not see at start: it stands in
// the stack at its place and makes the real page, as its only child
// filling it, the first time it is shown or asked for. Start-up then
// builds only what the first frame shows.
//
// GUI thread only.
class LazyPage : public QWidget
{
    Q_OBJECT
public:
    // factory makes the page with the given parent.
    explicit LazyPage(std::function<QWidget *(QWidget *parent)> factory, QWidget *parent = nullptr);
    ~LazyPage() override;

    // The page, made now if it was not yet.
    QWidget *page();
    template <typename T>
    T *pageAs()
    {
        return static_cast<T *>(page());
    }
    bool isMade() const { return m_page != nullptr; }

signals:
    // The page has just been made and put in place.
    void made();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<QWidget *(QWidget *parent)> m_factory;
    QWidget *m_page = nullptr;
};

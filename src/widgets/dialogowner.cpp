#include "widgets/dialogowner.h"

#include <QDialog>
#include <QWidget>

#include "widgets/dialogplacement.h"

DialogOwner::DialogOwner(QObject *parent)
    : QObject(parent)
{
}

DialogOwner::~DialogOwner()
{
    // The dialogs belong to the windows they were opened over; one that
    // has no window goes with its owner.
    for (Held &held : m_held) {
        if (held.dialog && !held.dialog->parent())
            delete held.dialog.data();
    }
}

void DialogOwner::setMaker(Kind kind, Maker maker, Showing showing)
{
    m_held[kind].maker = std::move(maker);
    m_held[kind].showing = showing;
}

bool DialogOwner::hasMaker(Kind kind) const
{
    return bool(m_held[kind].maker);
}

QDialog *DialogOwner::live(Kind kind) const
{
    QDialog *dialog = m_held[kind].dialog;
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

QDialog *DialogOwner::last(Kind kind) const
{
    return m_held[kind].dialog;
}

void DialogOwner::close(Kind kind)
{
    if (QDialog *dialog = live(kind))
        dialog->close();
}

QDialog *DialogOwner::open(Kind kind, QWidget *opener, const QStringList &args,
                           const std::function<void(QDialog *)> &prepare)
{
    Held &held = m_held[kind];
    if (!held.maker)
        return nullptr;

    if (QDialog *shown = live(kind)) {
        if (held.args == args) {
            if (prepare)
                prepare(shown);
            shown->raise();
            shown->activateWindow();
            return shown;
        }
    }
    // Made for something else, finished or hidden: it goes, without a word
    // to anybody, and is not brought back.
    QDialog *old = held.dialog;
    held.dialog = nullptr;
    retire(old);

    QDialog *dialog = held.maker(opener ? opener->window() : nullptr, args);
    if (!dialog)
        return nullptr;
    held.dialog = dialog;
    held.args = args;
    if (prepare)
        prepare(dialog);
    centreOnDesktop(dialog);
    if (held.showing == Modal)
        dialog->open();
    else
        dialog->show();
    return dialog;
}

void DialogOwner::setOwnMaker(OwnKind kind, OwnMaker maker)
{
    m_ownMakers[kind] = std::move(maker);
}

QWidget *DialogOwner::make(OwnKind kind, QWidget *opener) const
{
    const OwnMaker &maker = m_ownMakers[kind];
    return maker ? maker(opener) : nullptr;
}

void DialogOwner::retire(QWidget *old)
{
    const QPointer<QWidget> going(old);
    if (!going)
        return;
    going->disconnect();
    going->close();
    // A close handler may have let it go already.
    if (going)
        going->deleteLater();
}

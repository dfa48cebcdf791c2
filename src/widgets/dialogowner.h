#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>

class QDialog;
class QWidget;

// The one owner of the dialogs that several bars, pages and web hosts
// open: sign-in, registration, buying a track, the options, the
// equaliser, about, news, comments and sharing. The main window makes one
// and hands it to its parts when it makes them; a part asks it for a
// dialog and never makes one itself.
//
// Each kind has a maker, installed once by the window, that builds the
// dialog and wires it to this owner's signals; the window connects those
// to itself in one place. open() brings the live dialog of a kind forward
// or, when there is none, makes one and shows it with QDialog::open()
// (window-modal, no event loop of its own), or show() for a modeless kind. A dialog made for other
// arguments (the comments of another track) is closed and replaced. A
// dialog that has finished or been hidden is kept, closed, until the next
// open() of its kind, which drops it and makes a fresh one.
//
// GUI thread only.
class DialogOwner : public QObject
{
    Q_OBJECT
public:
    enum Kind { Signin, Register, Download, Setting, Equaliser, About, News, Comment, Share, KindCount };
    Q_ENUM(Kind)

    // Builds a dialog of a kind as a child of parent (may be null) for the
    // given arguments, wired to the owner; null when it cannot be made.
    using Maker = std::function<QDialog *(QWidget *parent, const QStringList &args)>;

    explicit DialogOwner(QObject *parent = nullptr);
    ~DialogOwner() override;

    // How a kind shows: window-modal over its opener's window, or as a
    // window of its own beside it.
    enum Showing { Modal, Modeless };

    void setMaker(Kind kind, Maker maker, Showing showing = Modal);
    bool hasMaker(Kind kind) const;

    // The live dialog of kind, brought forward, or a new one for args made
    // as a child of the opener's window and opened. prepare, when given,
    // runs on the dialog before it is shown or brought forward. Null when
    // the kind has no maker.
    QDialog *open(Kind kind, QWidget *opener, const QStringList &args = {},
                  const std::function<void(QDialog *)> &prepare = {});

    template <typename D>
    D *open(Kind kind, QWidget *opener, const QStringList &args = {},
            const std::function<void(D *)> &prepare = {})
    {
        return qobject_cast<D *>(open(kind, opener, args, [&prepare](QDialog *dialog) {
            if (prepare)
                if (D *typed = qobject_cast<D *>(dialog))
                    prepare(typed);
        }));
    }

    // The shown dialog of kind; null when there is none.
    QDialog *live(Kind kind) const;
    template <typename D>
    D *live(Kind kind) const
    {
        return qobject_cast<D *>(live(kind));
    }

    // The dialog of kind made last, shown or closed; null before the first
    // or once its window has gone.
    QDialog *last(Kind kind) const;
    template <typename D>
    D *last(Kind kind) const
    {
        return qobject_cast<D *>(last(kind));
    }

    // Closes the dialog of kind, if one is shown.
    void close(Kind kind);

    // Popups of which each opener keeps its own: the skin chooser stands
    // under the button that opened it and relays its choices as that
    // opener's signals; a batch purchase stays open beside an earlier one.
    // The owner makes them, as children of the opener, wired for what every
    // opener shares; the opener connects its own relays, places and shows
    // it.
    enum OwnKind { SkinChooser, BatchDownload, OwnKindCount };
    Q_ENUM(OwnKind)

    using OwnMaker = std::function<QWidget *(QWidget *opener)>;

    void setOwnMaker(OwnKind kind, OwnMaker maker);

    // A new popup of kind for opener; null when the kind has no maker.
    QWidget *make(OwnKind kind, QWidget *opener) const;
    template <typename W>
    W *make(OwnKind kind, QWidget *opener) const
    {
        return qobject_cast<W *>(make(kind, opener));
    }

    // For the popups a part keeps one of, where a new one replaces the one
    // shown before: held then holds fresh, and the popup it held closes
    // without a word to anybody (its signals are cut first) and is deleted
    // once control is back in the event loop.
    template <typename W>
    static W *replace(QPointer<W> &held, W *fresh)
    {
        W *old = held.data();
        held = nullptr;
        retire(old);
        held = fresh;
        return fresh;
    }
    // The same with a new W made from args (its parent among them).
    template <typename W, typename... Args>
    static W *renew(QPointer<W> &held, Args &&...args)
    {
        return replace(held, new W(std::forward<Args>(args)...));
    }
    // Closes a popup that is let go, silently, and deletes it later.
    static void retire(QWidget *old);

signals:
    // What the dialogs ask of the main window.
    void signal_logIned(QString name);
    void signal_ForgetPwd();
    void signal_userQQLogin(QString json);
    void signal_uploadUserIcon();
    void signal_updateUserInfo();
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_ChangeUser();
    void signal_ChangeToDownloadTab();
    void signal_HasNewVersionUpdate();
    void addMusic(QString json);

private:
    struct Held
    {
        Maker maker;
        Showing showing = Modal;
        QPointer<QDialog> dialog;
        QStringList args;
    };

    std::array<Held, KindCount> m_held;
    std::array<OwnMaker, OwnKindCount> m_ownMakers;
};

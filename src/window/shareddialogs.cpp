/*
 * Registers with the dialog owner one maker for each kind of shared dialog. A maker creates its
 * dialog and, where the dialog has requests to pass on, connects them signal to signal to the
 * owner. Listeners therefore connect to the owner alone and need not know when a dialog is made or
 * destroyed. Most makers receive a parent and a list of text arguments, while those set through
 * setOwnMaker receive just the opener.
 */
#include "window/shareddialogs.h"

#include <QPointer>

#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/eq_dialog.h"
#include "dialogs/settingdialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "web/comment_dialog.h"
#include "web/news_dialog.h"
#include "web/share_dialog.h"
#include "widgets/dialogowner.h"

namespace SharedDialogs {

void install(DialogOwner &owner)
{
    // The makers keep this pointer after install() has returned, so the owner must outlive every
    // call to them.
    DialogOwner *o = &owner;

    owner.setMaker(DialogOwner::Signin, [o](QWidget *parent, const QStringList &) {
        auto *dialog = new SigninDialog(parent);
        QObject::connect(dialog, &SigninDialog::signal_userLogined, o, &DialogOwner::signal_logIned);
        QObject::connect(dialog, &SigninDialog::signal_ForgetPwd, o, &DialogOwner::signal_ForgetPwd);
        QObject::connect(dialog, &SigninDialog::signal_userQQLogin, o, &DialogOwner::signal_userQQLogin);
        // The parent may be destroyed before the member asks to register. The QPointer then turns
        // null, and registration is opened with no parent instead of a dangling one.
        const QPointer<QWidget> window = parent;
        QObject::connect(dialog, &SigninDialog::signal_Register, o,
                         [o, window] { o->open(DialogOwner::Register, window); });
        return dialog;
    });

    owner.setMaker(DialogOwner::Register, [o](QWidget *parent, const QStringList &) {
        // Closing sign-in inside the maker covers each way of opening registration that makes a
        // dialog, not just the request that sign-in itself sends.
        o->close(DialogOwner::Signin);
        auto *dialog = new Register_Dialog(parent);
        // Sign-in and registration both report a login through the same owner signal, so a
        // listener handles the two alike.
        QObject::connect(dialog, &Register_Dialog::signal_userLogined, o, &DialogOwner::signal_logIned);
        QObject::connect(dialog, &Register_Dialog::bntUpdateIcon_Click, o, &DialogOwner::signal_uploadUserIcon);
        QObject::connect(dialog, &Register_Dialog::bntUpdateInfo_Click, o, &DialogOwner::signal_updateUserInfo);
        QObject::connect(dialog, &Register_Dialog::signal_userQQLogin, o, &DialogOwner::signal_userQQLogin);
        return dialog;
    });

    owner.setMaker(DialogOwner::Download, [o](QWidget *parent, const QStringList &) {
        auto *dialog = new DownloadDialog(parent);
        // Besides having its signals relayed, the dialog is handed the owner itself, and so
        // depends on the owner staying alive while it uses it.
        dialog->setDialogOwner(o);
        QObject::connect(dialog, &DownloadDialog::signal_ChongJi, o, &DialogOwner::signal_ChongJi);
        QObject::connect(dialog, &DownloadDialog::signal_BuyJinBi, o, &DialogOwner::signal_BuyJinBi);
        QObject::connect(dialog, &DownloadDialog::signal_ChangeUser, o, &DialogOwner::signal_ChangeUser);
        QObject::connect(dialog, &DownloadDialog::signal_ChangeToDownloadTab, o,
                         &DialogOwner::signal_ChangeToDownloadTab);
        return dialog;
    });

    owner.setMaker(DialogOwner::Setting, [o](QWidget *parent, const QStringList &) {
        auto *dialog = new SettingDialog(parent);
        QObject::connect(dialog, &SettingDialog::signal_HasNewVersionUpdate, o,
                         &DialogOwner::signal_HasNewVersionUpdate);
        return dialog;
    });

    // Nothing is relayed from this dialog, so its maker needs no owner and captures nothing.
    owner.setMaker(DialogOwner::Equaliser,
                   [](QWidget *parent, const QStringList &) { return new EQ_Dialog(parent); });

    owner.setMaker(DialogOwner::About,
                   [](QWidget *parent, const QStringList &) { return new Aboutus_Dialog(parent); });

    // The news is a window of its own that the member may minimise and
    // keep beside the player.
    owner.setMaker(
        DialogOwner::News, [](QWidget *, const QStringList &) { return new News_Dialog(nullptr); },
        DialogOwner::Modeless);

    // Arguments: the track's page id.
    owner.setMaker(DialogOwner::Comment, [o](QWidget *parent, const QStringList &args) {
        // value(0) gives an empty string when the argument is absent, and toLongLong() gives 0 for
        // text that is no number. So "123" opens page 123, while an empty list passes 0 instead of
        // failing on the index.
        auto *dialog = new Comment_Dialog(args.value(0).toLongLong(), parent);
        QObject::connect(dialog, &Comment_Dialog::transferAddMusic, o, &DialogOwner::addMusic);
        return dialog;
    });

    // Arguments: the track's page id and its name.
    owner.setMaker(DialogOwner::Share, [](QWidget *parent, const QStringList &args) {
        // The order of the arguments matters: id first, name second. With just the id given, the
        // name arrives as an empty string.
        return new Share_Dialog(args.value(0).toLongLong(), args.value(1), parent);
    });

    // Each bar's chooser relays its choices as that bar's signals, which
    // the bar connects itself.
    owner.setOwnMaker(DialogOwner::SkinChooser, [](QWidget *opener) { return new ChangeSkin_Dialog(opener); });

    // The top-up, gold-coin and change-member requests reach the window
    // from every batch purchase; whether the window then shows the
    // downloads tab is the opener's choice.
    owner.setOwnMaker(DialogOwner::BatchDownload, [o](QWidget *opener) {
        auto *dialog = new DownloadBatchDialog(opener);
        dialog->setDialogOwner(o);
        // These relays match those of the single download dialog, so one set of connections on the
        // owner serves both ways of buying.
        QObject::connect(dialog, &DownloadBatchDialog::signal_ChongJi, o, &DialogOwner::signal_ChongJi);
        QObject::connect(dialog, &DownloadBatchDialog::signal_BuyJinBi, o, &DialogOwner::signal_BuyJinBi);
        QObject::connect(dialog, &DownloadBatchDialog::signal_ChangeUser, o, &DialogOwner::signal_ChangeUser);
        return dialog;
    });
}

} // namespace SharedDialogs

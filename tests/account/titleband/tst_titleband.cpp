// The account dialogs that show the member's skin behind their white title
// (sign-in, registration, the quality comparison): the title stands out
// from the band on a light skin as on a dark one.
#include <QLabel>
#include <QtTest>

#include <memory>

#include "../support/accounttestsupport.h"
#include "account/high_songtest_dialog.h"
#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "readability.h"

using namespace AccountTest;

namespace {

std::unique_ptr<QDialog> makeDialog(const QString &kind)
{
    if (kind == QLatin1String("signin"))
        return std::make_unique<SigninDialog>();
    if (kind == QLatin1String("register"))
        return std::make_unique<Register_Dialog>();
    return std::make_unique<High_SongTest_Dialog>();
}

// The caption in the title band: the leftmost label with text there.
QLabel *titleOf(QWidget *dialog)
{
    QLabel *title = nullptr;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        const QPoint at = label->mapTo(dialog, QPoint(0, 0));
        if (!label->isVisible() || label->text().isEmpty() || at.y() > 30)
            continue;
        if (!title || at.x() < title->mapTo(dialog, QPoint(0, 0)).x())
            title = label;
    }
    return title;
}

} // namespace

class tst_TitleBand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<WebTest::Environment>();
        QVERIFY(m_env->isValid());
    }
    void init() { resetState(); }

    void titleStandsOutOnEverySkin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("shaded");
        for (const char *kind : {"signin", "register", "comparison"}) {
            QTest::addRow("%s, pale yellow", kind) << kind << ":/skin/color4" << true;
            QTest::addRow("%s, middle grey", kind) << kind << ":/skin/color8" << true;
            QTest::addRow("%s, dark colour", kind) << kind << ":/skin/color11" << false;
        }
    }

    // A dark skin is drawn as it is; a light one is darkened behind the
    // title until white stands out from it.
    void titleStandsOutOnEverySkin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, skin);
        QFETCH(bool, shaded);
        GlobalVariables::systemSetting->skin_name = skin;

        // Opened as the program opens them (the comparison dresses for the
        // skin as it opens).
        const std::unique_ptr<QDialog> dialog = makeDialog(kind);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLabel *title = titleOf(dialog.get());
        QVERIFY(title);
        Readability::checkTitleBand(dialog.get(), title, skin, shaded);
    }

private:
    std::unique_ptr<WebTest::Environment> m_env;
};

QTEST_MAIN(tst_TitleBand)
#include "tst_titleband.moc"

#pragma once

// The demo as `make demo` runs it, for the demo's test and its screenshot:
// the demo service program started (its first line of output is its
// address), a private home, every service address pointed at it,
// start-up's global state and the main window made as main() makes them;
// the demo account's sign-in through the account bar's dialog, scripts run
// in the window's page, and files fetched from the service as the program
// would.

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "../window/windowtestsupport.h"
#include "account/signindialog.h"
#include "widgets/pushbutton.h"
#include "window/mainrighttopwidget.h"

class DemoWorld
{
public:
    static QString account() { return QStringLiteral("demo"); }
    static QString password() { return QStringLiteral("demo"); }

    ~DemoWorld() { stop(); }

    // Everything up, the window shown and its first page loaded; false,
    // with the reason in error(), when something would not start.
    bool start()
    {
        if (!WebTest::useHome(m_home))
            return failed(QStringLiteral("no home"));
        ConnectionGuard::install();
        m_service.start(QStringLiteral(SONVI_DEMO_SERVICE_BINARY), QStringList());
        if (!m_service.waitForStarted(20000))
            return failed(m_service.errorString());
        QByteArray output;
        if (!QTest::qWaitFor([&] { return (output += m_service.readAllStandardOutput()).contains('\n'); }, 20000))
            return failed(QStringLiteral("the demo service said nothing"));
        m_base = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
        if (!m_base.startsWith(QStringLiteral("http://127.0.0.1:")))
            return failed(QStringLiteral("the demo service said: ") + m_base);
        WebTest::useSingleBase(m_base);
        GlobalVariables::initVariables();
        if (!GlobalVariables::g_databaseManager || !GlobalVariables::g_databaseManager->isOpen())
            return failed(QStringLiteral("no store"));
        m_window = WindowTest::makeWindow();
        if (!page())
            return failed(QStringLiteral("no page view"));
        return true;
    }

    void stop()
    {
        m_window.reset();
        if (m_service.state() != QProcess::NotRunning) {
            m_service.terminate();
            m_service.waitForFinished(20000);
        }
    }

    QString error() const { return m_error; }
    QString base() const { return m_base; }
    MainWidget *window() const { return m_window.get(); }

    QWebView *page() const
    {
        auto *host = m_window ? m_window->findChild<MainRightMiddleWidget *>() : nullptr;
        return host && host->hasPageView() ? WebTest::engineView(host->pageView()) : nullptr;
    }

    QVariant run(const QString &script) const { return WebTest::run(page(), script); }

    // Calls action once ready() holds, checking every 20 ms for up to
    // timeoutMs: for a dialog whose answer is still on its way, while its
    // modal loop runs.
    static void whenReady(std::function<bool()> ready, std::function<void()> action, int timeoutMs = 20000)
    {
        auto *timer = new QTimer;
        auto *clock = new QElapsedTimer;
        clock->start();
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, clock, ready, action, timeoutMs] {
            const bool now = ready();
            if (now || clock->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                if (now)
                    action();
            }
        });
        timer->start();
    }

    // Signs the demo account in through the account bar's sign-in dialog,
    // as a newcomer does; true once the bar shows the member. A refused
    // sign-in leaves the dialog open: it is closed once the answer is in.
    bool signIn()
    {
        auto *bar = m_window ? m_window->findChild<MainRightTopWidget *>() : nullptr;
        if (!bar)
            return false;
        if (GlobalVariables::currentUserInfo->HYname != account()) {
            WindowTest::whenModal([](QWidget *shown) {
                QPointer<SigninDialog> dialog = qobject_cast<SigninDialog *>(shown);
                if (!dialog)
                    return;
                dialog->nameBox()->setEditText(account());
                dialog->passwordField()->setText(password());
                QTest::mouseClick(dialog->signinButton(), Qt::LeftButton);
                whenReady([dialog] { return !dialog || !dialog->requestRunning(); },
                          [dialog] {
                              if (dialog)
                                  dialog->close();
                          });
            });
            QTest::mouseClick(bar->loginButton(), Qt::LeftButton);
        }
        return QTest::qWaitFor(
            [bar] { return GlobalVariables::currentUserInfo->HYname == account() && bar->isShowingMember(); }, 20000);
    }

    // The bytes the service serves at path; empty when it would not.
    QByteArray fetch(const QString &path) const
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(m_base + path)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(20000)) {
            delete reply;
            return QByteArray();
        }
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return body;
    }

private:
    bool failed(const QString &why)
    {
        m_error = why;
        return false;
    }

    QTemporaryDir m_home;
    QProcess m_service;
    QString m_base;
    QString m_error;
    std::unique_ptr<MainWidget> m_window;
};

#pragma once

// Answers the purchase dialogs' alerts as they open over them, one button
// each, in order (0 the first, 1 the second, 2 cancel), and writes their
// texts down. The alerts open window-modal, so nothing waits for them: the
// answerer polls the application's modal widget.
//
// Its polling ends with it, at the latest: a test function keeps its own,
// so that an answerer that saw no alert cannot answer the next function's.
//
// GUI thread only.

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "../support/modalguard.h"
#include "account/alert_dialog.h"

namespace DownloadTest {

class AlertAnswerer : public QObject
{
public:
    // texts receives each alert's message as it is answered.
    explicit AlertAnswerer(QStringList *texts)
        : m_texts(texts)
    {
    }

    // Answers the alerts to come, one of buttons each; gives up when no new
    // alert has come for ten seconds.
    void answer(const QList<int> &buttons)
    {
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        auto left = std::make_shared<QList<int>>(buttons);
        auto last = std::make_shared<QPointer<Alert_Dialog>>();
        auto expected = std::make_shared<ModalGuard::Expected>();
        connect(poll, &QTimer::timeout, this, [this, poll, started, left, last, expected] {
            auto *alert = qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget());
            if (!alert || alert == last->data()) {
                if (started->elapsed() > 10000)
                    poll->deleteLater();
                return;
            }
            *last = alert;
            *m_texts << alert->messageText();
            QPushButton *choices[] = {alert->firstButton(), alert->secondButton(), alert->cancelButton()};
            const int button = left->takeFirst();
            if (left->isEmpty()) {
                poll->stop();
                poll->deleteLater();
            }
            QTest::mouseClick(choices[button], Qt::LeftButton);
        });
        poll->start();
    }

private:
    QStringList *m_texts;
};

} // namespace DownloadTest

#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QPushButton;

namespace velmora {

// Built only into the update test's copies of the program (VELMORA_TEST_DRIVER),
// never into a program given to judges. It plays a judge who wants every
// update: it chooses the update command as soon as it is enabled, answers
// every question with Yes and every other message with OK. What it saw goes,
// one line each, to velmora-driver.log in the user's runtime folder:
//   started <version> <arguments...>
//   command <enabled|disabled> <caption>
//   box <question|warning|information|critical> <text, line breaks as \n>
class TestDriver : public QObject {
    Q_OBJECT
public:
    TestDriver();

private:
    void look();
    void answerBoxes();
    void watchUpdateCommand();
    void write(const QString &line);

    QFile m_log;
    QTimer m_timer;
    QString m_lastCommandState;
    bool m_chosen = false;
    QPointer<QWidget> m_answered;
};

} // namespace velmora

/*
 * Writes a line-per-event log of what a test run of the program shows and acts on the visible
 * windows, all from a timer that fires every 50 ms. Each tick first answers any newly visible
 * message box, then looks for the update command on the client window and logs its state when it
 * changes. Three fields carry state between ticks: the last box answered, the last command state
 * logged and whether the command was already chosen. Every write is flushed, so the log holds
 * every line written before the program stops.
 */
#include "TestDriver.h"

#include "platform/BuildSettings.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace velmora {

namespace {

// Any icon other than the three named ones, including none, is logged as "information".
QString kindOf(const QMessageBox &box) {
    switch (box.icon()) {
    case QMessageBox::Question:
        return QStringLiteral("question");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    default:
        return QStringLiteral("information");
    }
}

} // namespace

TestDriver::TestDriver() {
    // This location can be empty, so the temporary folder is used instead.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_log.setFileName(QDir(folder).filePath(QStringLiteral("velmora-driver.log")));
    m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    write((QStringList{QStringLiteral("started"), programVersion()} + QCoreApplication::arguments().mid(1))
              .join(QLatin1Char(' ')));
    // The boxes are shown and left to the event loop (none runs a loop of
    // its own): each look answers those that have opened since.
    connect(&m_timer, &QTimer::timeout, this, &TestDriver::look);
    m_timer.start(50);
}

void TestDriver::look() {
    answerBoxes();
    watchUpdateCommand();
}

void TestDriver::answerBoxes() {
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QMessageBox *>(window);
        // A box stays visible until its queued click runs, so skipping the one already answered
        // keeps it from being logged twice on the next tick.
        if (!box || !box->isVisible() || box == m_answered)
            continue;
        m_answered = box;
        QString text = box->text();
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        write(QStringLiteral("box ") + kindOf(*box) + QLatin1Char(' ') + text);
        // Yes is preferred over OK; a box with neither is logged but left open.
        QAbstractButton *button = box->button(QMessageBox::Yes);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (button)
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }
}

void TestDriver::watchUpdateCommand() {
    QPushButton *command = nullptr;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // If several visible client windows match, the last one found is used.
        if (window->objectName() == QStringLiteral("frmClient") && window->isVisible())
            command = window->findChild<QPushButton *>(QStringLiteral("Command6"));
    }
    if (!command)
        return;
    const QString state =
        (command->isEnabled() ? QStringLiteral("enabled ") : QStringLiteral("disabled ")) + command->text();
    // Only changes are logged, so polling every 50 ms does not repeat the same line.
    if (state != m_lastCommandState) {
        m_lastCommandState = state;
        write(QStringLiteral("command ") + state);
    }
    // Chosen once, from the event loop rather than from inside this look: the
    // update window opens and its first box may open inside the click.
    if (command->isEnabled() && !m_chosen) {
        // Set before the click so that no later tick clicks again, even if the command is disabled
        // and enabled again.
        m_chosen = true;
        QMetaObject::invokeMethod(command, &QAbstractButton::click, Qt::QueuedConnection);
    }
}

void TestDriver::write(const QString &line) {
    m_log.write(line.toUtf8() + '\n');
    m_log.flush();
}

} // namespace velmora

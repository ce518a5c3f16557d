#pragma once

#include "PracticeServer.h"

#include <QMainWindow>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora::practice {

// The practice server's window: what the server knows, shown, and the
// trainer's and the technician's commands, passed on to it. It owns no
// state of its own beyond what is on the screen.
class PracticeWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PracticeWindow(PracticeServer &server, QWidget *parent = nullptr);

    // The listening state as the status line shows it.
    void showListening(const QString &text);
    // A warning box modal to the window; returns at once.
    void warn(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildClients();
    QWidget *buildAthletes();
    QWidget *buildMarks();
    QWidget *buildMessages();

    void showClients();
    void showAthletes();
    void showMarks();
    void addMessage(const ChatMessage &message);
    void addAthlete();
    void loadAthletes();
    void loadAthletesFrom(const QString &path);
    void requestMarks();
    void answerModeChosen();
    void saveWorkbook();
    void saveWorkbookTo(const QString &path);
    void chooseFile(int mode, const QString &title, const QString &filter,
                    std::function<void(const QString &)> chosen);
    // The connection of the mark chosen in the marks' table, 0 when none.
    int chosenMarkClient() const;
    QList<int> chosenClients() const;

    PracticeServer &m_server;
    QTableWidget *m_clients = nullptr;
    QComboBox *m_answer = nullptr;
    QSpinBox *m_delay = nullptr;
    QTableWidget *m_athletes = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sport = nullptr;
    QLineEdit *m_group = nullptr;
    QCheckBox *m_onlyChosen = nullptr;
    QCheckBox *m_automatic = nullptr;
    QTableWidget *m_marks = nullptr;
    QLabel *m_count = nullptr;
    QPlainTextEdit *m_messages = nullptr;
    QLineEdit *m_toAll = nullptr;
    QLabel *m_listening = nullptr;
};

} // namespace velmora::practice

#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace velmora {

class frmClient;
struct Services;
class Judging;
class Link;
class LinkCalls;
class OutboxStore;
class PromptLine;
class Journal;
class JournalStore;
class SpreadsheetExport;
class Updates;
class WindowScaling;

// The life of the main window: builds the subsystems around it, runs the
// start sequence, the close sequence and the sound signal.
class Assembly : public QObject {
    Q_OBJECT
public:
    Assembly(frmClient &form, Services &services, QObject *parent = nullptr);
    ~Assembly() override;

    // The start sequence. Returns false when the program must end at once
    // (another instance already runs): the window is not to be shown, and
    // `ended` follows once the judge has closed the refusal. Otherwise the
    // start goes on, after the notice of an installed update once the judge
    // has closed it, and `startFinished` says that the window may be shown.
    bool start();
    bool startFinished() const { return m_startFinished; }

    // The sound signal: starts Beep.wav from the program's folder and returns.
    void PlayBeep();

    // From now on the window closes without the close question (the update's
    // hand-over, a refused second instance, the system's request to end).
    void closeWithoutQuestion();
    bool closesWithoutQuestion() const { return m_closeWithoutQuestion; }

    // The system asks the program to end (logging out, shutting down): the
    // download or export under way stops and leaves nothing behind, the open
    // boxes close, and the window closes through its close sequence without
    // the question; then `ended` tells the program to leave its event loop.
    void endOnRequest();
    // The system has asked the program to end.
    bool ending() const { return m_ending; }

signals:
    void ended();
    // The start sequence is complete: the window may be shown.
    void windowReady();

public:
    // Folder and name of the updater that a finished update leaves behind.
    static QString updaterPath(const QString &programFolder);

    Judging *judging() const { return m_judging.get(); }
    Link *link() const { return m_link.get(); }
    // The journal's store: its records, rows and what waits for the server.
    JournalStore *journal() const { return m_journalStore.get(); }
    Updates *updates() const { return m_updates.get(); }

private:
    void finishStart();
    void unload(bool &cancel);
    void afterCloseWarning();
    void afterCloseQuestion(bool yes);
    void closeDecidedWindow();
    void closeSequence();
    void closeForEnd();
    void showSoundSwitch();
    void restoreSettings();
    int readInt(const QString &key, int defaultValue, int lowest, int highest, int notValid) const;
    int readInt(const QString &key, int defaultValue, int lowest, int highest) const {
        return readInt(key, defaultValue, lowest, highest, defaultValue);
    }
    int readSize(const QString &key, int defaultValue) const;

    frmClient &m_form;
    Services &m_services;
    const QString m_version; // "TQ.x.y", the program's own
    // The close asks the judge nothing. Set here alone (the window keeps no
    // state of its own; the updates announce their hand-over by a signal).
    bool m_closeWithoutQuestion = false;
    bool m_refused = false;
    bool m_startFinished = false;
    // The close: its boxes are open; the judge's answer (or the system) has
    // decided that the window closes; the window has closed.
    bool m_closeBoxesOpen = false;
    bool m_closeDecided = false;
    bool m_closed = false;
    // The system asked the program to end.
    bool m_ending = false;
    // The start sequence is setting the sound switch from the settings.
    bool m_loadingSettings = false;
    std::unique_ptr<PromptLine> m_prompt;
    std::unique_ptr<Judging> m_judging;
    std::unique_ptr<LinkCalls> m_linkCalls;
    std::unique_ptr<JournalStore> m_journalStore;
    std::unique_ptr<OutboxStore> m_outboxStore;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<SpreadsheetExport> m_export;
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<WindowScaling> m_scaling;
};

} // namespace velmora

#include "Assembly.h"

#include "LinkCallsOfJudging.h"
#include "OutboxStoreOfJournal.h"
#include "WindowControls.h"

#include "form/WindowScaling.h"
#include "form/WindowSize.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "journal/SpreadsheetExport.h"
#include "judging/Catalogue.h"
#include "judging/Judging.h"
#include "link/Link.h"
#include "link/LinkCalls.h"
#include "link/LinkTexts.h"
#include "platform/Announcement.h"
#include "platform/AppError.h"
#include "platform/BuildSettings.h"
#include "platform/ClientSocket.h"
#include "platform/InstanceGuard.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/SteadyClock.h"
#include "updates/Updates.h"
#include "values/PromptLine.h"
#include "values/WindowPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>

namespace velmora {

Assembly::Assembly(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services), m_version(programVersion()) {
    connect(&m_form, &frmClient::closeRequested, this, &Assembly::unload);
    connect(&m_form, &frmClient::soundSwitched, this, &Assembly::showSoundSwitch);

    m_scaling = std::make_unique<WindowScaling>(form, *form.mnuCheckUpdates, *form.mnuExit);
    connect(&m_form, &frmClient::resized, m_scaling.get(), &WindowScaling::followWindowSize);

    // One prompt line for both areas: the link says the connection's part, the mark entry the request's.
    m_prompt = std::make_unique<PromptLine>([&form](const QString &text) { form.setPrompt(text); });
    // Nothing can be sent before a request has come: the mark entry says so from the start.
    m_judging = std::make_unique<Judging>(judgingControlsOf(form), *m_prompt, *services.boxes);
    connect(&m_form, &frmClient::sportChosen, m_judging.get(), &Judging::FillJudges);
    connect(&m_form, &frmClient::workstationChosen, m_judging.get(), &Judging::showChosenWorkstation);
    connect(&m_form, &frmClient::markHookFocused, m_judging.get(), [this] { m_judging->FormatSendText(); });
    m_journalStore = std::make_unique<JournalStore>(form.ImageList1, *services.clock, *services.timers,
                                                    services.programFolder);
    m_journal = std::make_unique<Journal>(journalControlsOf(form), *m_journalStore, *services.boxes);
    connect(&m_form, &frmClient::journalFilterChosen, m_journal.get(), &Journal::refillJournal);
    m_export = std::make_unique<SpreadsheetExport>(exportControlsOf(form), *services.boxes, *services.clock,
                                                   *services.timers, *services.launcher,
                                                   services.documentsFolder, services.programFolder);
    m_linkCalls = std::make_unique<LinkCallsOfJudging>(*m_judging, [this] { PlayBeep(); });
    m_outboxStore = std::make_unique<OutboxStoreOfJournal>(*m_journalStore);
    m_link = std::make_unique<Link>(linkControlsOf(form), *m_prompt, *services.socket, *services.boxes,
                                    *m_linkCalls, *services.clock, *services.steadyClock, *services.timers,
                                    *m_outboxStore);
    // A server that refused the workstation may take it with another choice.
    connect(&m_form, &frmClient::sportChosen, m_link.get(), &Link::settingsChanged);
    connect(&m_form, &frmClient::workstationChosen, m_link.get(), &Link::settingsChanged);
    m_updates = std::make_unique<Updates>(
        updateControlsOf(form, m_version),
        UpdateServices{*services.http, *services.network, *services.updateSignature, *services.launcher,
                       *services.timers, systemSteadyClock(), *services.boxes, services.programFolder});
    // The hand-over to the updater closes the window without the question.
    connect(m_updates.get(), &Updates::closingForHandOver, this, &Assembly::closeWithoutQuestion);
}

// The window may outlive the workstation (tests): every connection to it has
// the workstation or one of its areas as context, so none calls back after this.
Assembly::~Assembly() = default;

QString Assembly::updaterPath(const QString &programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("UpdateVelmora.exe"));
}

int Assembly::readInt(const QString &key, int defaultValue, int lowest, int highest, int notValid) const {
    // A stored value that is not a whole number, or lies outside what the
    // control can take, is read as notValid (by default the key's default).
    bool ok = false;
    const int value = m_services.settings->read(key, QString::number(defaultValue)).trimmed().toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return notValid;
    return value;
}

int Assembly::readSize(const QString &key, int defaultValue) const {
    // A window size is stored as a number of twips, which may carry a fraction;
    // anything else, or a size no screen has, is read as the key's default.
    bool ok = false;
    const double value =
        m_services.settings->read(key, QString::number(defaultValue)).trimmed().toDouble(&ok);
    if (!ok || !(value >= 1.0 && value <= 1'000'000.0))
        return defaultValue;
    return static_cast<int>(std::lround(value));
}

bool Assembly::start() {
    frmClient &f = m_form;

    // The caption names the version.
    f.setWindowTitle(QStringLiteral("Velmora v.") + m_version + QStringLiteral(". Рабочее место судьи"));

    // Window size from the settings.
    const int height = readSize(QStringLiteral("MeHeight"), kDefaultOuterHeightTw);
    const int width = readSize(QStringLiteral("MeWidth"), kDefaultOuterWidthTw);
    f.setOuterSizeTwips(width, height);

    // Refusal of a second instance.
    if (m_services.instanceGuard->anotherInstanceRunning()) {
        closeWithoutQuestion();
        m_refused = true;
        // The program ends once the judge has read it (or at once, when the
        // system asked it to end meanwhile: that end tells it).
        m_services.boxes->critical(
            QStringLiteral("Программа ") + kAppTitle + QStringLiteral(" уже запущена!"), [this] {
                if (!m_ending)
                    emit ended();
            });
        return false;
    }

    // The results database, prepared before anything reads or stores a mark.
    m_journal->CheckBases();
    m_journalStore->openResults();

    // The competition server always listens on the same port.
    m_services.socket->setRemotePort(1001);

    // Sport list, then the workstation list of the first sport.
    f.Combo2->clear();
    f.Combo2->addItems(catalogue::sports());
    f.setListIndex(f.Combo2, 0);
    m_judging->FillJudges();

    // The settings page is in front until a connection is up.
    f.SSTab1->setCurrentIndex(SettingsPage);

    restoreSettings();
    m_scaling->loadMenuPictures();

    // Filter lists and view of sent marks; a journal that cannot be read
    // leaves them empty rather than holding up the start.
    m_journalStore->setFillingAtStart(true);
    passOver([this] { m_journalStore->FillDates(); });
    passOver([this] { m_journalStore->FillTable(); });
    m_journalStore->setFillingAtStart(false);

    // The message after an update has been installed; the start goes on
    // once the judge has closed it.
    if (m_services.arguments == QStringList{QStringLiteral("U")}) {
        m_services.boxes->information(QStringLiteral("Обновления установлены, текущая версия программы: ") +
                                          m_version + QStringLiteral(". ") + QStringLiteral("\r\r") +
                                          QStringLiteral("Изменения в версии можно посмотреть на сайте '") +
                                          updateSiteHost() +
                                          QStringLiteral("' на страничке 'Новое в версиях'. "),
                                      [this] {
                                          // The updater may already be gone or still running; start goes on
                                          // either way.
                                          QFile::remove(updaterPath(m_services.programFolder));
                                          // The system asked the program to end while the notice was
                                          // open: the start ends here and the window is never shown.
                                          if (!m_ending)
                                              finishStart();
                                      });
        return true;
    }
    finishStart();
    return true;
}

void Assembly::finishStart() {
    // What an earlier run left unsent is taken in; the connection checks run
    // from now on, and the prompt line asks for a connection (or says what waits).
    m_link->start();

    // The first column's header carries the arrow of the descending order.
    m_journalStore->showStartArrow();

    // The window comes first: a site that does not answer never keeps it away.
    m_updates->checkUpdatesWhenShown();

    // Nothing can be sent before a request has come.
    m_judging->markEntry().disableSending();
    m_startFinished = true;
    emit windowReady();
}

void Assembly::restoreSettings() {
    frmClient &f = m_form;
    SettingsStore &s = *m_services.settings;
    f.Text1->setText(s.read(QStringLiteral("Server"), QString()));
    // The name travels between "|" separators: one stored with a "|" in it is cleaned.
    f.Text2->setText(s.read(QStringLiteral("JudgeName"), QString()).remove(QLatin1Char('|')));
    // The stored workstation belongs to the stored sport: when no valid sport
    // was stored, the first sport is chosen (or none, as stored) and no workstation at all.
    constexpr int kNotValid = -2;
    const int sport = readInt(QStringLiteral("Sports"), 0, -1, f.Combo2->count() - 1, kNotValid);
    f.setListIndex(f.Combo2, sport == kNotValid ? 0 : sport);
    if (sport >= 0)
        f.setListIndex(f.Combo1, readInt(QStringLiteral("Judge"), 0, -1, f.Combo1->count() - 1));

    m_loadingSettings = true;
    const int sound = readInt(QStringLiteral("Sound"), 1, 0, 1);
    f.Check1->setChecked(sound == 1);
    m_loadingSettings = false;
}

void Assembly::showSoundSwitch() {
    if (m_loadingSettings)
        return;
    m_form.SSTab1->setFocus(Qt::OtherFocusReason);
    // The switch has lost the focus before a screen reader heard its new
    // state: the state is told after the page control's name.
    announce(m_form, m_form.Check1->text());
}

void Assembly::closeWithoutQuestion() {
    m_closeWithoutQuestion = true;
}

void Assembly::PlayBeep() {
    m_services.sound->play(QDir(m_services.programFolder).filePath(QStringLiteral("Beep.wav")));
}

// The close asks through boxes that return at once: the close event is
// refused while they are open, and the answer's continuation closes the
// window again, this time for good. Each step decides on the state as it
// stands when it runs:
//  - once the window has closed, a later close (the hand-over's after the
//    judge's own) does nothing more;
//  - the system's request to end, and a close the steps below decided, run
//    the close sequence at once: nothing is asked and nothing waits (the
//    boxes still open close as No and their continuations find it closed);
//  - what the server has not confirmed is told first (before the question,
//    and before the hand-over), as it stands when the close begins;
//  - then the hand-over (said before or while the warning was open) closes
//    without the question; otherwise the judge is asked, with the
//    workstation's name as it is when the question opens;
//  - the judge's Yes closes on whatever arrived while the question was open
//    (a request, a message, the end of the connection: the sequence tells the
//    server "Canceled" if it still can); No keeps the window, unless the system
//    asked the program to end meanwhile;
//  - a close while the close's boxes are open (the close button again, the
//    menu) joins the close under way.
void Assembly::unload(bool &cancel) {
    if (m_closed)
        return;
    if (m_closeDecided || m_ending)
        return closeSequence();
    const QString warning = m_link->closeWarning();
    if (m_closeWithoutQuestion && warning.isEmpty())
        return closeSequence();
    cancel = true;
    if (m_closeBoxesOpen)
        return;
    m_closeBoxesOpen = true;
    if (warning.isEmpty())
        return afterCloseWarning();
    m_services.boxes->warning(warning, [this] { afterCloseWarning(); });
}

void Assembly::afterCloseWarning() {
    if (m_closed || m_closeWithoutQuestion || m_ending)
        return closeDecidedWindow();
    m_services.boxes->ask(QStringLiteral("Вы действительно хотите закрыть рабочее место ") +
                              m_form.Combo1->currentText() + QStringLiteral("?"),
                          [this](bool yes) { afterCloseQuestion(yes); });
}

void Assembly::afterCloseQuestion(bool yes) {
    if (yes || m_ending)
        return closeDecidedWindow();
    m_closeBoxesOpen = false;
}

void Assembly::closeDecidedWindow() {
    m_closeBoxesOpen = false;
    if (m_closed)
        return;
    m_closeDecided = true;
    m_form.close();
}

void Assembly::closeSequence() {
    m_closed = true;
    // A refused second instance leaves the running instance's settings alone.
    if (m_refused)
        return;

    frmClient &f = m_form;
    SettingsStore &s = *m_services.settings;
    passOver([&] { s.write(QStringLiteral("Server"), f.Text1->text()); });
    passOver([&] { s.write(QStringLiteral("JudgeName"), f.Text2->text()); });
    passOver([&] { s.write(QStringLiteral("Sports"), QString::number(f.Combo2->currentIndex())); });
    passOver([&] { s.write(QStringLiteral("Judge"), QString::number(f.Combo1->currentIndex())); });
    passOver([&] { s.write(QStringLiteral("Sound"), QString::number(f.soundSwitchValue())); });
    if (!(f.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QSize outer = f.outerSizeTwips();
        passOver([&] { s.write(QStringLiteral("MeHeight"), QString::number(outer.height())); });
        passOver([&] { s.write(QStringLiteral("MeWidth"), QString::number(outer.width())); });
    }
    // The socket hands the message to the system as it is written: it
    // leaves even though the program ends right after.
    passOver([this] { m_link->SendClosing(); });
}

void Assembly::endOnRequest() {
    if (m_ending)
        return;
    m_ending = true;
    // What would leave a file half written, or start the updater, stops first.
    passOver([this] { m_updates->abandon(); });
    passOver([this] { m_export->abandon(); });
    // The open boxes close, a question as answered No; what follows them
    // finds the program ending. The window closes right after, without
    // waiting for them.
    m_services.boxes->endAll();
    QMetaObject::invokeMethod(this, &Assembly::closeForEnd, Qt::QueuedConnection);
}

void Assembly::closeForEnd() {
    // Nobody may be there to answer the question: the close asks nothing.
    closeWithoutQuestion();
    if (m_form.isVisible())
        m_form.close();
    emit ended();
}

} // namespace velmora

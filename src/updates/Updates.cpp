#include "Updates.h"

#include "VersionKey.h"
#include "frmCheckUpdates.h"
#include "platform/HttpClient.h"
#include "platform/Services.h"
#include "platform/Wait.h"
#include "form/frmClient.h"

namespace velmora {

namespace {

constexpr int kAttempts = 10;
const QString kUpdateAvailable = QStringLiteral("Установить обновления");
const QString kNoUpdates = QStringLiteral("Нет обновлений");

} // namespace

Updates::Updates(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services), m_site(UpdateSite::fromBuild()) {
    m_form.procs.CheckUpdates = [this] { CheckUpdates(); };
    connect(m_form.Command6, &QPushButton::clicked, this, &Updates::openUpdateWindow);
    connect(m_form.mnuCheckUpdates, &QAction::triggered, this, &Updates::openUpdateWindow);
}

Updates::~Updates() = default;

frmCheckUpdates *Updates::updateWindow() const {
    return m_window;
}

void Updates::CheckUpdates() {
    const QString vers = m_form.state.Vers;
    std::unique_ptr<HttpRequest> request = sendProgramsPageRequest(m_services.http, m_site.programsPage());

    // The answer is looked at once a second, at most ten times; the program's
    // events are handled in between.
    QString pageText;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (m_services.wait)
            m_services.wait->sleepSeconds(1);
        readAnswer(request.get(), pageText);
        if (!pageText.isEmpty())
            break;
    }
    if (pageText.isEmpty())
        return; // the request still running is abandoned with it

    setUpdateCommand(isNewerVersion(cutSiteVersion(pageText), vers));
}

void Updates::setUpdateCommand(bool newerAvailable) {
    const QString &caption = newerAvailable ? kUpdateAvailable : kNoUpdates;
    m_form.Command6->setEnabled(newerAvailable);
    m_form.Command6->setText(caption);
    m_form.mnuCheckUpdates->setEnabled(newerAvailable);
    m_form.mnuCheckUpdates->setText(caption);
}

void Updates::openUpdateWindow() {
    if (m_window)
        return;
    try {
        frmCheckUpdates window(m_form, m_services, m_site);
        m_window = &window;
        window.Form_Load();
    } catch (...) {
        // Opening the window passes over its failures; the main window goes on.
    }
    m_window = nullptr;
}

} // namespace velmora

#pragma once

#include "values/MarkRequest.h"
#include "values/SentMark.h"
#include "values/WindowPages.h"

#include <QMetaObject>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class PromptLine;

// The judge's mark entry, and the one owner of the mark page: the current
// request (athlete, sport and group as they came), the group line, the mark
// being keyed, whether a mark was sent for the request, whether the page may
// send, and the request's part of the prompt line. The page only shows them:
// no one reads the athlete, the group or the mark back from a control, and
// the mark box reports what the judge types into it. The mark that goes
// carries the group of the request it answers, whatever the group line shows
// meanwhile (it is emptied when the connection changes).
class MarkEntry {
public:
    struct Controls {
        QLineEdit &athlete;
        QLabel &groupLine;
        QLineEdit &markBox; // shows the mark; the judge's typing comes back from it
        QPushButton &sendButton;
        std::function<void(WindowPage)> showPage; // brings one of the window's pages to the front
    };

    // Nothing can be sent before a request has come.
    MarkEntry(const Controls &controls, PromptLine &prompt);
    ~MarkEntry();
    MarkEntry(const MarkEntry &) = delete;
    MarkEntry &operator=(const MarkEntry &) = delete;

    // A complete request. A request for the athlete shown changes nothing and
    // returns false; one for another athlete shows the athlete and the group,
    // empties the mark, asks for a mark in the prompt line and brings the
    // mark page to the front.
    bool showRequest(const MarkRequest &request);
    // The rest of the shown request's group, cut off by the end of a read.
    void continueGroup(const QString &piece);
    // The request's box was dismissed: a mark may be sent for it.
    void openMark();
    // The page is ready to send (a request inside the connection answer).
    void enableSending();
    // The end of the start: nothing can be sent before a request has come,
    // whatever the workstation restored from the settings opened.
    void disableSending();
    // The server ended the connection: no athlete is shown any more.
    void forgetAthlete();
    // The connection came up or went down: the group line is emptied (the
    // request keeps its group, and choosing a workstation shows it again).
    void hideGroup();
    // A workstation was chosen: a new mark for the current request.
    void workstationChosen();

    QString athlete() const { return m_request.athlete; }
    // The group of the last request for a new athlete, as shown (empty before the first).
    QString currentGroup() const { return m_request.shownGroup(); }
    bool markSent() const { return m_markSent; }
    bool maySend() const { return m_maySend; }

    // The mark being keyed, and a new one (the keypad, the normalisation, the server's notice).
    QString mark() const { return m_mark; }
    void setMark(const QString &mark);
    // The server's notice: the mark keyed so far is dropped.
    void emptyMark() { setMark({}); }
    // Empties a mark that is none (",,00") and says whether a mark is keyed.
    bool markKeyed();
    // The mark as it goes, for the request it answers: athlete, group, mark.
    SentMark markToSend() const;
    // The mark went to the server: asked about before it goes again, the page
    // not ready, the prompt waiting for the next request.
    void markWentOut();
    // The mark is stored: the box is emptied for the next one.
    void markStored() { setMark({}); }

private:
    void showGroup();
    void setMaySend(bool maySend);

    Controls m_c;
    PromptLine &m_prompt;
    MarkRequest m_request; // the last request for a new athlete
    QString m_mark;
    bool m_markSent = false;
    bool m_maySend = false;
    QMetaObject::Connection m_typing;
};

} // namespace velmora

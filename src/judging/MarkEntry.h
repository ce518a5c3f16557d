#pragma once

#include "values/MarkRequest.h"
#include "values/SentMark.h"
#include "values/WindowPages.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The judge's mark entry, and its one owner: the current request (athlete,
// sport and group as they came), whether a mark was sent for the request and
// when the page is ready to send. The mark page only shows the request; no
// one reads the athlete or the group back from a control. The mark being
// keyed is the mark box's text, read and written only here and by the
// judging's keypad, typing filter and normalisation. The mark that goes
// carries the group of the request it answers, whatever the group line shows
// meanwhile (it is emptied while the connection is down).
class MarkEntry {
public:
    struct Controls {
        QLineEdit &athlete;
        QLabel &groupLine;
        QLineEdit &markBox; // where the judge keys the mark
        QPushButton &sendButton;
        QLabel &promptLine;
        std::function<void(WindowPage)> showPage; // brings one of the window's pages to the front
    };

    explicit MarkEntry(const Controls &controls) : m_c(controls) {}

    // A complete request. A request for the athlete shown changes nothing and
    // returns false; one for another athlete shows the athlete and the group,
    // empties the mark and brings the mark page to the front.
    bool showRequest(const MarkRequest &request);
    // The rest of the shown request's group, cut off by the end of a read.
    void continueGroup(const QString &piece);
    // The request's box was dismissed: a mark may be sent for it.
    void openMark();
    // The page is ready to send (a request inside the connection answer).
    void enableSending();
    // The server ended the connection: no athlete is shown any more.
    void forgetAthlete();
    // The server's notice: the mark keyed so far is dropped.
    void emptyMark();
    // A workstation was chosen: a new mark for the current request.
    void workstationChosen();

    QString athlete() const { return m_request.athlete; }
    // The group of the last request for a new athlete, as shown (empty before the first).
    QString currentGroup() const { return m_request.shownGroup(); }
    bool markSent() const { return m_markSent; }

    // Empties a mark that is none (",,00") and says whether a mark is keyed.
    bool markKeyed();
    // The mark as it goes, for the request it answers: athlete, group, mark.
    SentMark markToSend() const;
    // The mark went to the server: asked about before it goes again, the page not ready.
    void markWentOut();
    // The mark is stored: the box is emptied for the next one.
    void markStored();

private:
    void showGroup();

    Controls m_c;
    MarkRequest m_request; // the last request for a new athlete
    bool m_markSent = false;
};

} // namespace velmora

#include "Sending.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

namespace velmora {

namespace {

const QString kNoMarkText = QStringLiteral(",,00");

ClientSocket &socketOf(frmClient &form) {
    if (!form.tcpClient)
        throw AppError(ClientSocket::kErrNotConnected, QStringLiteral("No socket"));
    return *form.tcpClient;
}

} // namespace

void Sending::reportFailure(int number, const QString &description) {
    if (number == ClientSocket::kErrNotConnected)
        m_services.boxes->warning(linktext::kSendNotConnected);
    else
        m_services.boxes->warning(QStringLiteral("Ошибка ") + QString::number(number) + QStringLiteral(", ") +
                                  description);
}

bool Sending::markBoxHoldsNoMark() const {
    const QString mark = m_form.txtSend->text();
    return mark.isEmpty() || mark == kNoMarkText;
}

void Sending::trapped(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const AppError &e) {
        reportFailure(e.number(), e.description());
    } catch (const std::exception &e) {
        reportFailure(kGeneralError, QString::fromLocal8Bit(e.what()));
    }
}

void Sending::Command1_Click() {
    trapped([&] { sendMark(); });
}

void Sending::Command5_Click() {
    trapped([&] { sendText(m_form.Text3, wire::kToSecretary); });
}

void Sending::Command8_Click() {
    trapped([&] { sendText(m_form.Text4, wire::kToChiefJudge); });
}

void Sending::sendMark() {
    frmClient &f = m_form;
    MessageBoxes &boxes = *m_services.boxes;

    // 1. A mark already went for this request.
    if (f.state.MarkSent &&
        !boxes.question(QStringLiteral("Вы уже отправили оценку по ") + f.txtOutput->text() +
                        QStringLiteral(". Хотите отправить повторно?")))
        return;

    // 2 - 6. The checks, in this order.
    if (!readyToSend())
        return;

    // 7. The last normalisation. It may ask whether a mark above 100 is meant
    // and empty the box on No, and a lone comma becomes ",,00": neither is a
    // mark, so nothing is sent or stored and the judge may key the mark again.
    // While its question is open the server may also have switched the sport
    // (no workstation chosen any more), ended the connection or named another
    // athlete (the box emptied): the checks run once more on what now stands.
    Procedures::call(f.procs.FormatSendText);
    if (!readyToSend())
        return;

    // 8. The mark message.
    socketOf(f).SendData(wire::markMessage(f.Combo1->currentIndex(), f.txtSend->text(), f.Text2->text(),
                                           f.txtOutput->text(), f.Combo1->currentText()));

    // 9. Stored in the results database.
    Procedures::call(f.procs.SaveResults);

    // 10. Done with this request.
    f.txtSend->clear();
    f.setPrompt(linktext::kPromptWaiting);
    f.state.MarkSent = true;
    f.Command1->setEnabled(false);
}

bool Sending::readyToSend() {
    frmClient &f = m_form;
    MessageBoxes &boxes = *m_services.boxes;
    if (f.txtSend->text() == kNoMarkText)
        f.txtSend->clear();
    if (!f.state.Connected) {
        boxes.warning(linktext::kNotConnected);
        return false;
    }
    if (f.Combo1->currentIndex() == -1) {
        boxes.warning(linktext::kNoWorkstation);
        f.Combo1->setFocus(Qt::OtherFocusReason);
        f.SSTab1->setCurrentIndex(0);
        f.Combo1->setFocus(Qt::OtherFocusReason); // once its page shows
        return false;
    }
    if (markBoxHoldsNoMark()) {
        f.txtSend->clear();
        boxes.warning(linktext::kEnterMark);
        return false;
    }
    if (f.txtOutput->text().isEmpty()) {
        boxes.warning(linktext::kNoAthlete);
        return false;
    }
    return true;
}

void Sending::sendText(QPlainTextEdit *box, const QString &keyword) {
    frmClient &f = m_form;
    if (!f.state.Connected) {
        m_services.boxes->warning(linktext::kNotConnected);
        return;
    }
    if (box->toPlainText().isEmpty()) {
        m_services.boxes->warning(linktext::kEnterText);
        return;
    }
    // A connection that has just dropped sends nothing and keeps the text.
    if (!f.tcpClient || f.tcpClient->State() != ClientSocket::sckConnected)
        return;
    f.tcpClient->SendData(wire::textMessage(keyword, f.Text2->text(), f.Combo1->currentText(),
                                            wire::withWindowsLineBreaks(box->toPlainText())));
    box->clear();
    linkview::playSignal(f);
}

} // namespace velmora

#include "frmWait.h"

#include "ExportRules.h"
#include "values/Twips.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

namespace velmora {

namespace {

QFont arialUnicode(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial Unicode MS"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Positions and sizes are given in twips, inside the frame.
void place(QWidget *widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsRectToPixels(QRect(left, top, width, height)));
}

} // namespace

frmWait::frmWait(QString programFolder, QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), m_programFolder(std::move(programFolder)),
      m_owner(owner) {
    setObjectName(QStringLiteral("frmWait"));
    // A fixed dialog border drawn by the window itself: it has no caption.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedSize(twipsToPixels(5010), twipsToPixels(2160));
    setCursor(Qt::WaitCursor);

    Frame1 = new QGroupBox(QStringLiteral("Формирование документа"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(arialUnicode(8.25, false));
    setTextColour(Frame1, QColor(0, 0, 192));
    place(Frame1, 0, 5, 4995, 2115);
    Frame1->move(Frame1->pos() + QPoint(1, 1)); // inside the border

    Label3 = new QLabel(QStringLiteral("Документ"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(arialUnicode(9.75, true));
    setTextColour(Label3, QColor(128, 0, 0));
    Label3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label3->setLineWidth(1);
    Label3->setAlignment(Qt::AlignCenter);
    place(Label3, 120, 240, 4695, 375);

    Animation1 = new AnimationControl(Frame1);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    place(Animation1, 120, 720, 915, 915);

    Label1 = new QLabel(QStringLiteral("Пожалуйста, подождите, документ формируется..."), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arialUnicode(9.75, true));
    setTextColour(Label1, QColor(0, 0, 192));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setCursor(Qt::WaitCursor);
    place(Label1, 1020, 840, 3675, 615);

    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 60, 1620, 4875, 195);

    Label2 = new QLabel(QStringLiteral("0%"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(arialUnicode(8.25, true));
    setTextColour(Label2, QColor(0, 0, 192));
    Label2->setAlignment(Qt::AlignCenter);
    place(Label2, 120, 1800, 4695, 255);
}

frmWait::~frmWait() {
    Animation1->stop();
}

void frmWait::showCentred() {
    if (m_owner) {
        QRect frame = geometry();
        frame.moveCenter(m_owner->frameGeometry().center());
        move(frame.topLeft());
    }
    // A missing or unplayable file leaves the window without animation.
    Animation1->openAndPlay(QDir(m_programFolder).filePath(QStringLiteral("FrontPage.avi")));
    show();
    raise();
}

void frmWait::showDocumentTitle(const QString &title) {
    Label3->setText(title);
}

void frmWait::showRowCount(int rows) {
    ProgressBar1->setRange(0, rows);
    ProgressBar1->setValue(0);
    Label2->setText(QStringLiteral("0%"));
}

void frmWait::showRowsDone(int done) {
    ProgressBar1->setValue(done);
    const QString caption =
        QString::number(progressPercent(done, ProgressBar1->maximum())) + QLatin1Char('%');
    if (Label2->text() != caption)
        Label2->setText(caption);
}

QString frmWait::documentTitle() const {
    return Label3->text();
}

int frmWait::rowsDone() const {
    return ProgressBar1->value();
}

int frmWait::rowCount() const {
    return ProgressBar1->maximum();
}

QString frmWait::percentShown() const {
    return Label2->text();
}

void frmWait::stopAndClose() {
    Animation1->stop();
    close();
}

} // namespace velmora

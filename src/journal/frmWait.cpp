/*
 * Builds the export's progress window as a frameless tool frame whose children are placed in twips
 * converted to pixels, and updates it as rows are written. The caller constructs it, sets the
 * title, calls showCentred, calls showRowCount once the count is known, calls showRowsDone after
 * each row and ends with stopAndClose. The progress bar's maximum holds the row count and its
 * value holds the rows done. The getters read these back from the widgets themselves, so no
 * separate fields can drift from what is shown.
 */
#include "frmWait.h"

#include "ExportRules.h"
#include "values/Twips.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

namespace velmora {

namespace {

// The families are tried in the listed order, so the next installed one is used where Arial
// Unicode MS is missing.
QFont arialUnicode(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial Unicode MS"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Both roles are set, so the colour holds whichever role the widget draws its text with.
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

    progressFrame = new QGroupBox(QStringLiteral("Формирование документа"), this);
    progressFrame->setObjectName(QStringLiteral("Frame1"));
    progressFrame->setFont(arialUnicode(8.25, false));
    setTextColour(progressFrame, QColor(0, 0, 192));
    place(progressFrame, 0, 5, 4995, 2115);
    // The one-pixel shift matches setLineWidth(1), so the raised border stays visible around the
    // group box.
    progressFrame->move(progressFrame->pos() + QPoint(1, 1)); // inside the border

    documentTitleLabel = new QLabel(QStringLiteral("Документ"), progressFrame);
    documentTitleLabel->setObjectName(QStringLiteral("Label3"));
    documentTitleLabel->setFont(arialUnicode(9.75, true));
    setTextColour(documentTitleLabel, QColor(128, 0, 0));
    documentTitleLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    documentTitleLabel->setLineWidth(1);
    documentTitleLabel->setAlignment(Qt::AlignCenter);
    place(documentTitleLabel, 120, 240, 4695, 375);

    animation = new AnimationControl(progressFrame);
    animation->setObjectName(QStringLiteral("Animation1"));
    place(animation, 120, 720, 915, 915);

    waitLabel = new QLabel(QStringLiteral("Пожалуйста, подождите, документ формируется..."), progressFrame);
    waitLabel->setObjectName(QStringLiteral("Label1"));
    waitLabel->setFont(arialUnicode(9.75, true));
    setTextColour(waitLabel, QColor(0, 0, 192));
    waitLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    waitLabel->setWordWrap(true);
    waitLabel->setCursor(Qt::WaitCursor);
    place(waitLabel, 1020, 840, 3675, 615);

    progressBar = new QProgressBar(progressFrame);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    // This 0–100 range stands only until showRowCount replaces it with the row count.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    place(progressBar, 60, 1620, 4875, 195);

    percentLabel = new QLabel(QStringLiteral("0%"), progressFrame);
    percentLabel->setObjectName(QStringLiteral("Label2"));
    percentLabel->setFont(arialUnicode(8.25, true));
    setTextColour(percentLabel, QColor(0, 0, 192));
    percentLabel->setAlignment(Qt::AlignCenter);
    place(percentLabel, 120, 1800, 4695, 255);
}

// The animation is stopped even when the window is destroyed without stopAndClose.
frmWait::~frmWait() {
    animation->stop();
}

// The window is centred on the owner's frame geometry, title bar included; without an owner it
// stays where its geometry put it.
void frmWait::showCentred() {
    if (m_owner) {
        QRect frame = geometry();
        frame.moveCenter(m_owner->frameGeometry().center());
        move(frame.topLeft());
    }
    // A missing or unplayable file leaves the window without animation.
    animation->openAndPlay(QDir(m_programFolder).filePath(QStringLiteral("FrontPage.avi")));
    show();
    raise();
}

void frmWait::showDocumentTitle(const QString &title) {
    documentTitleLabel->setText(title);
}

void frmWait::showRowCount(int rows) {
    progressBar->setRange(0, rows);
    progressBar->setValue(0);
    percentLabel->setText(QStringLiteral("0%"));
}

void frmWait::showRowsDone(int done) {
    progressBar->setValue(done);
    // The label is replaced only when the percentage changes, so while many rows fall within one
    // percent, most calls leave the text unchanged.
    const QString caption = QString::number(progressPercent(done, progressBar->maximum())) + QLatin1Char('%');
    if (percentLabel->text() != caption)
        percentLabel->setText(caption);
}

QString frmWait::documentTitle() const {
    return documentTitleLabel->text();
}

int frmWait::rowsDone() const {
    return progressBar->value();
}

int frmWait::rowCount() const {
    return progressBar->maximum();
}

QString frmWait::percentShown() const {
    return percentLabel->text();
}

// close only hides the frame, because WA_DeleteOnClose is not set; the window lives until it is
// deleted.
void frmWait::stopAndClose() {
    animation->stop();
    close();
}

} // namespace velmora

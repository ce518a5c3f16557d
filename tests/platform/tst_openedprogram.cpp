// A program file opened once: what is read through it and what starts from it
// stay that file when its name is swapped, for a script and for a binary.
#include "platform/OpenedProgram.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

constexpr QFileDevice::Permissions kRunnable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A script that writes its mark into the file named by its first argument.
QByteArray script(const char *mark) {
    return QByteArray("#!/bin/sh\nprintf '%s' '") + mark + "' > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
}

QByteArray readAll(const OpenedProgram &program) {
    QByteArray bytes;
    program.read([&](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

// Puts `bytes` in place of `path` by a rename, as anything that can write the
// folder could.
bool swapIn(const QString &path, const QByteArray &bytes) {
    const QString other = path + QStringLiteral(".other");
    return writeFile(other, bytes, kRunnable) &&
           ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

class tst_openedprogram : public QObject {
    Q_OBJECT

private slots:
    void swappedScriptStillRunsTheChecked_data();
    void swappedScriptStillRunsTheChecked();
    void swappedBinaryStillRunsTheChecked();
    void refusedAtOpen_data();
    void refusedAtOpen();
    void changedSizeFailsTheRead();
    void fileThatCannotRunIsReported();
};

void tst_openedprogram::swappedScriptStillRunsTheChecked_data() {
    QTest::addColumn<bool>("removed"); // the name is removed rather than replaced
    QTest::addRow("another file renamed over it") << false;
    QTest::addRow("its name removed") << true;
}

void tst_openedprogram::swappedScriptStillRunsTheChecked() {
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
    const QString mark = dir.filePath(QStringLiteral("mark"));
    QVERIFY(writeFile(path, script("checked"), kRunnable));

    std::optional<OpenedProgram> program = OpenedProgram::open(path);
    QVERIFY(program);
    QCOMPARE(program->path(), path);
    QCOMPARE(program->size(), script("checked").size());
    QCOMPARE(readAll(*program), script("checked"));

    if (removed)
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(swapIn(path, script("swapped")));
    QVERIFY(program->startDetached({mark}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);
    QFile written(mark);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("checked"));
    // Read again through the same open file: the same bytes from the start.
    QCOMPARE(readAll(*program), script("checked"));
}

void tst_openedprogram::swappedBinaryStillRunsTheChecked() {
    // A copy of touch(1) stands for a compiled updater: it makes an empty
    // file where the swapped script would write "swapped".
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        QSKIP("no touch program on this machine");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
    const QString mark = dir.filePath(QStringLiteral("mark"));
    QFile original(touch);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(writeFile(path, original.readAll(), kRunnable));

    std::optional<OpenedProgram> program = OpenedProgram::open(path);
    QVERIFY(program);
    QVERIFY(swapIn(path, script("swapped")));
    QVERIFY(program->startDetached({mark}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);
    QTest::qWait(200); // the swapped script, had it run, would have written by now
    QCOMPARE(QFileInfo(mark).size(), 0);
}

void tst_openedprogram::refusedAtOpen_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("link to a runnable file") << "link";
    QTest::addRow("folder") << "folder";
    QTest::addRow("named pipe") << "pipe";
    QTest::addRow("missing") << "missing";
}

void tst_openedprogram::refusedAtOpen() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target, script("linked"), kRunnable));
    if (kind == "link")
        QVERIFY(QFile::link(target, path));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0700), 0);
    QVERIFY(!OpenedProgram::open(path));
}

void tst_openedprogram::changedSizeFailsTheRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
    QVERIFY(writeFile(path, script("checked"), kRunnable));
    std::optional<OpenedProgram> program = OpenedProgram::open(path);
    QVERIFY(program);
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("grown");
    file.close();
    QVERIFY(!program->read([](QByteArrayView) { return true; }));
    // A reader that stops ends the read as failed.
    QVERIFY(!program->read([](QByteArrayView) { return false; }));
}

void tst_openedprogram::fileThatCannotRunIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
    const QString mark = dir.filePath(QStringLiteral("mark"));
    QVERIFY(writeFile(path, script("checked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    std::optional<OpenedProgram> program = OpenedProgram::open(path);
    QVERIFY(program);
    QVERIFY(!program->startDetached({mark}));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(mark));
}

QTEST_GUILESS_MAIN(tst_openedprogram)
#include "tst_openedprogram.moc"

/*
 * Checks the update rules one table at a time: which manifest texts parse and what they yield,
 * which signed manifests the verifier accepts for a given installed version, whether a file on
 * disk matches a manifest's size and hash, and when a download's deadline gives up. Each pair of
 * slots is a Qt data-driven test: the _data slot adds rows, and the plain slot fetches one row and
 * builds fresh objects for it, so no state passes between rows. runManifestRulesTests runs the
 * class and returns its failure count.
 */
#include "UpdateTestSupport.h"
#include "platform/SignatureVerifier.h"
#include "updates/DownloadDeadline.h"
#include "updates/UpdateManifest.h"
#include "updates/UpdateVerifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Sixty-four hexadecimal digits, the length of a SHA-256 digest written in hex; parse() expects
// them to become 32 bytes.
const QByteArray kHash = QByteArray(64, 'a');
// Sightings of a download: (seconds since its start, bytes by then).
using Sightings = QList<QPair<int, int>>;

} // namespace

// The signed manifest, what makes it acceptable, and the download's deadline.
class TestManifestRules : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("size");
        // The base manifest that the positive rows vary: four keys, each given once, one per line.
        const QByteArray good = "product=Velmora\nversion=TQ.1.8\nsize=1234\nsha256=" + kHash + "\n";
        QTest::addRow("as published") << good << true << qint64(1234);
        QTest::addRow("CR LF line ends, no last line end")
            << "product=Velmora\r\nversion=TQ.1.8\r\nsize=1234\r\nsha256=" + kHash << true << qint64(1234);
        // Also shows that a value holding '=' (note=a=b) and a blank line do not break the parse,
        // and that the size read is 99, whatever order the keys come in.
        QTest::addRow("order free, unknown keys ignored")
            << "sha256=" + kHash + "\nnote=a=b\nsize=99\n\nversion=TQ.2.10\nproduct=Velmora\n"
            << true << qint64(99);
        QTest::addRow("byte-order mark") << "\xEF\xBB\xBF" + good << true << qint64(1234);
        QTest::addRow("upper-case hash")
            << "product=Velmora\nversion=TQ.1.8\nsize=1\nsha256=" + QByteArray(64, 'F') << true << qint64(1);
        QTest::addRow("empty") << QByteArray() << false << qint64(0);
        QTest::addRow("product missing")
            << "version=TQ.1.8\nsize=1234\nsha256=" + kHash << false << qint64(0);
        // good already holds size=1234, so a second size line must fail the whole parse rather
        // than let either value win.
        QTest::addRow("key given twice") << good + "size=1\n" << false << qint64(0);
        QTest::addRow("version without minor")
            << "product=Velmora\nversion=TQ.18\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("version with a third dot")
            << "product=Velmora\nversion=TQ.1.8.1\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("version with letters")
            << "product=Velmora\nversion=TQ.1.8b\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("version in digits of another script")
            << "product=Velmora\nversion=TQ.1.\xD9\xA8\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("version with an empty minor")
            << "product=Velmora\nversion=TQ.1.\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("three-digit parts")
            << "product=Velmora\nversion=TQ.100.100\nsize=7\nsha256=" + kHash << true << qint64(7);
        QTest::addRow("version of another product code")
            << "product=Velmora\nversion=XX.1.8\nsize=1\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("size zero") << "product=Velmora\nversion=TQ.1.8\nsize=0\nsha256=" + kHash << false
                                   << qint64(0);
        QTest::addRow("size negative")
            << "product=Velmora\nversion=TQ.1.8\nsize=-5\nsha256=" + kHash << false << qint64(0);
        QTest::addRow("size not a number")
            << "product=Velmora\nversion=TQ.1.8\nsize=12k\nsha256=" + kHash << false << qint64(0);
        // Twenty digits, above the largest qint64 (about 9.2e18), so no size field can hold it.
        QTest::addRow("size beyond any file")
            << "product=Velmora\nversion=TQ.1.8\nsize=99999999999999999999\nsha256=" + kHash << false
            << qint64(0);
        // 63 characters, one short of a SHA-256 digest in hex.
        QTest::addRow("hash too short")
            << "product=Velmora\nversion=TQ.1.8\nsize=1\nsha256=" + QByteArray(63, 'a') << false << qint64(0);
        QTest::addRow("hash not hexadecimal")
            << "product=Velmora\nversion=TQ.1.8\nsize=1\nsha256=" + QByteArray(63, 'a') + "g" << false
            << qint64(0);
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(qint64, size);
        // Invalid rows check only that nothing is returned; their size column goes unused.
        const std::optional<UpdateManifest> manifest = parseUpdateManifest(text);
        QCOMPARE(manifest.has_value(), valid);
        if (valid) {
            QCOMPARE(manifest->product, QStringLiteral("Velmora"));
            QVERIFY(manifest->version.startsWith(QStringLiteral("TQ.")));
            QCOMPARE(manifest->size, size);
            // The 64 hex digits, upper or lower case, decode to the 32 raw bytes of the digest.
            QCOMPARE(manifest->sha256.size(), 32);
        }
    }

    // Only a manifest with the maker's signature over its exact bytes, for
    // this product and a later version, is followed.
    void accept_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        // Turns each row's C strings into QStrings, so that the table stays one line per case.
        const auto row = [](const char *name, const char *own, const char *version, const char *product,
                            const char *change, bool accepted) {
            QTest::newRow(name) << QString::fromLatin1(own) << QString::fromLatin1(version)
                                << QString::fromLatin1(product) << QString::fromLatin1(change) << accepted;
        };
        row("newer", "TQ.1.7", "TQ.1.8", "Velmora", "", true);
        row("newer, two-digit minor", "TQ.1.7", "TQ.1.10", "Velmora", "", true);
        row("newer, base64 signature", "TQ.1.7", "TQ.2.0", "Velmora", "base64", true);
        row("same", "TQ.1.7", "TQ.1.7", "Velmora", "", false);
        row("older", "TQ.1.7", "TQ.1.6", "Velmora", "", false);
        // Only the case of the product name differs from the expected one, and the row expects a
        // refusal.
        row("another product", "TQ.1.7", "TQ.1.8", "velmora", "", false);
        row("a byte added after signing", "TQ.1.7", "TQ.1.8", "Velmora", "appended", false);
        row("no signature", "TQ.1.7", "TQ.1.8", "Velmora", "noSignature", false);
        // Downgrades around two and three digits: signed, but older or the same.
        row("minor 99 after 100", "TQ.1.100", "TQ.1.99", "Velmora", "", false);
        row("major 99 after 100", "TQ.100.0", "TQ.99.0", "Velmora", "", false);
        row("minor 9 after 10", "TQ.1.10", "TQ.1.9", "Velmora", "", false);
        row("minor 99 after 100, major 2", "TQ.2.100", "TQ.2.99", "Velmora", "", false);
        // Read as numbers, 0100 equals 100, so this is the installed version again and must be
        // refused.
        row("same, written with a leading zero", "TQ.1.100", "TQ.1.0100", "Velmora", "", false);
        // As text, "100" sorts before "99"; accepting this row shows that the parts are compared
        // as numbers.
        row("minor 100 after 99", "TQ.1.99", "TQ.1.100", "Velmora", "", true);
        row("major 100 after 99", "TQ.99.5", "TQ.100.0", "Velmora", "", true);
        row("a version the comparison cannot order", "TQ.1.7", "TQ.1.8.1", "Velmora", "", false);
    }
    void accept() {
        QFETCH(QString, own);
        QFETCH(QString, version);
        QFETCH(QString, product);
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        // Each row gets fresh keys, and the verifier is built on this pair's public key alone.
        test::TestKeys keys;
        QByteArray manifest = "product=" + product.toUtf8() + "\nversion=" + version.toUtf8() +
                              "\nsize=10\nsha256=" + kHash + "\n";
        // The signature is made before the changes below, so "appended" alters bytes that the
        // signature already covers.
        QByteArray signature = keys.sign(manifest);
        // The verifier must also take the signature as base64 text with a trailing newline.
        if (change == "base64")
            signature = signature.toBase64() + "\n";
        if (change == "appended")
            manifest += "\n";
        if (change == "noSignature")
            signature.clear();
        const Ed25519Verifier ed25519(keys.publicPem());
        const UpdateVerifier verifier(ed25519);
        QCOMPARE(verifier.accept(manifest, signature, own).has_value(), accepted);
    }

    void fileMatches_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("matches");
        QTest::addRow("as described") << "" << true;
        QTest::addRow("a byte longer") << "longer" << false;
        QTest::addRow("a byte changed") << "changed" << false;
        QTest::addRow("missing") << "missing" << false;
        QTest::addRow("a link to a matching file") << "link" << false;
    }
    void fileMatches() {
        QFETCH(QString, change);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        QByteArray data = QByteArray(100'000, 'u');
        // Size and digest come from the untouched data, so the later changes make the file
        // disagree with the manifest: one byte longer, or the same length with byte 500 changed.
        UpdateManifest manifest{QStringLiteral("Velmora"), QStringLiteral("TQ.1.8"), data.size(),
                                QCryptographicHash::hash(data, QCryptographicHash::Sha256)};
        if (change == "longer")
            data += 'x';
        if (change == "changed")
            data[500] = 'v';
        const QString real = dir.filePath(QStringLiteral("real"));
        const QString path = dir.filePath(QStringLiteral("UpdateVelmora.exe"));
        // In the link row the data goes to "real" and path becomes a symlink to it, so the content
        // matches, yet openChecked must refuse the file.
        QFile file(change == "link" ? real : path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        if (change == "link")
            QVERIFY(QFile::link(real, path));
        if (change == "missing")
            QVERIFY(QFile::remove(path));
        QCOMPARE(UpdateVerifier::openChecked(path, manifest).has_value(), matches);
    }

    // Sightings of (seconds since the start, bytes by then); the download may
    // go on after each but the last, and the last decides.
    void deadline_data() {
        QTest::addColumn<Sightings>("seen");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("nothing yet, first 29 s") << Sightings{{29, 0}} << true;
        QTest::addRow("nothing in the first 30 s") << Sightings{{30, 0}} << false;
        // Two bytes by 40 s is refused even though bytes kept coming.
        QTest::addRow("a byte every 20 s") << Sightings{{20, 1}, {40, 2}} << false;
        QTest::addRow("30 KiB in the first 30 s") << Sightings{{10, 30 * 1024}, {30, 30 * 1024}} << true;
        // Two megabytes by 20 s, then nothing until 50 s: 30 s without a new byte is refused. The
        // next row stops after 25 s and passes.
        QTest::addRow("fast, then stalled for 30 s")
            << Sightings{{10, 1'000'000}, {20, 2'000'000}, {50, 2'000'000}} << false;
        QTest::addRow("stalled less than 30 s")
            << Sightings{{10, 1'000'000}, {20, 2'000'000}, {45, 2'000'000}} << true;
        QTest::addRow("steady 2 KiB/s")
            << Sightings{{30, 60 * 1024}, {60, 120 * 1024}, {90, 180 * 1024}} << true;
        // 2 KiB/s keeps up at 90 s but is refused at 600 s, while 599 s passes: a limit on the
        // total time applies whatever the rate.
        QTest::addRow("steady 2 KiB/s at ten minutes")
            << Sightings{{300, 600 * 1024}, {600, 1200 * 1024}} << false;
        QTest::addRow("just under ten minutes") << Sightings{{300, 600 * 1024}, {599, 1198 * 1024}} << true;
    }
    void deadline() {
        QFETCH(Sightings, seen);
        QFETCH(bool, allowed);
        const qint64 start = 5'000'000;
        // Times are absolute milliseconds from an arbitrary start; each sighting adds its seconds
        // times 1000, so {30, 0} becomes allows(5'030'000, 0).
        DownloadDeadline deadline(start);
        for (qsizetype i = 0; i < seen.size(); ++i) {
            const bool allows = deadline.allows(start + seen[i].first * 1000LL, seen[i].second);
            // Every earlier sighting must be allowed; otherwise the row would be judging a
            // download that was already refused.
            if (i + 1 < seen.size())
                QVERIFY2(allows, qPrintable(QStringLiteral("sighting %1").arg(i)));
            else
                QCOMPARE(allows, allowed);
        }
    }
};

// Called from main in tst_updates.cpp; qExec returns the number of failed tests.
int runManifestRulesTests(int argc, char **argv) {
    TestManifestRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_manifest.moc"

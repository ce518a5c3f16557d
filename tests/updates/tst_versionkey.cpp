/*
 * Tests for the update checker's pure rules: version keys, cutting a version tag out of a web
 * page, version ordering, number parsing, Ed25519 signature checks and an end-to-end publishing
 * run. Each `_data` slot adds rows that the Qt Test runner feeds one at a time to the slot of the
 * same name without the suffix, which reads them with QFETCH. The publishing test writes files
 * with the shell and openssl, then passes them through UpdateVerifier as the program would.
 * runVersionRulesTests runs the whole class and returns QTest::qExec's result.
 */
#include "UpdateTestSupport.h"
#include "platform/SignatureVerifier.h"
#include "updates/UpdateVerifier.h"
#include "updates/VersionKey.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

// The version key, the tag cut and the signature check: pure rules.
class TestVersionRules : public QObject {
    Q_OBJECT
private slots:
    // The rows show the key drops "TQ.", pads major and minor to two characters and joins them, so
    // TQ.1.7 gives "01"+"07"="0107". A version with one dot stays as it is, an empty part stays
    // empty ("TQ..7" gives "07"), and longer text after the minor keeps its length, so "8 beta"
    // follows "01" unpadded.
    void versionKey_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("key");
        QTest::addRow("TQ.1.7") << "TQ.1.7"
                                << "0107";
        QTest::addRow("TQ.1.10") << "TQ.1.10"
                                 << "0110";
        QTest::addRow("TQ.2.0") << "TQ.2.0"
                                << "0200";
        QTest::addRow("fourth part ignored") << "TQ.1.7.3"
                                             << "0107";
        QTest::addRow("single dot") << "TQ.12"
                                    << "TQ.12";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("two-digit parts kept") << "TQ.10.12"
                                              << "1012";
        QTest::addRow("empty part not padded") << "TQ..7"
                                               << "07";
        QTest::addRow("text after the minor number") << "TQ.1.8 beta"
                                                     << "018 beta";
    }
    void versionKey() {
        QFETCH(QString, version);
        QFETCH(QString, key);
        QCOMPARE(VersionKey(version), key);
    }

    // The rows expect the first case-sensitive "TQ." on the page, cut before the next ")" if it
    // lies within the 20 characters from the tag's start, otherwise after 20 characters. For
    // example, "TQ.1.8 abcdefghijkl" is 19 characters, so the ")" is the 20th and is cut off.
    void cut_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("siteVersion");
        QTest::addRow("in parentheses") << "<p>Velmora (TQ.1.8) judge</p>"
                                        << "TQ.1.8";
        QTest::addRow("first tag counts") << "(TQ.1.5) then (TQ.1.9)"
                                          << "TQ.1.5";
        QTest::addRow("no tag") << "<html>nothing here</html>"
                                << "";
        QTest::addRow("empty page") << ""
                                    << "";
        QTest::addRow("case-sensitive") << "(tq.1.9)"
                                        << "";
        QTest::addRow("no ) within 20") << "TQ.1.8 released in spring (new)"
                                        << "TQ.1.8 released in s";
        QTest::addRow(") as 20th character") << "TQ.1.8 abcdefghijkl)"
                                             << "TQ.1.8 abcdefghijkl";
        QTest::addRow(") as 21st character") << "TQ.1.8 abcdefghijklm)"
                                             << "TQ.1.8 abcdefghijklm";
        QTest::addRow("page ends before 20") << "xx TQ.1.9"
                                             << "TQ.1.9";
        // The last two rows place the tag after 40000 characters and at zero-based offset 32767,
        // so the search must reach well past 32767 characters.
        QTest::addRow("tag beyond 32767") << QString(40'000, QLatin1Char('x')) + "(TQ.1.9)"
                                          << "TQ.1.9";
        QTest::addRow("tag at 32768") << QString(32'767, QLatin1Char('x')) + "TQ.2.0)"
                                      << "TQ.2.0";
    }
    void cut() {
        QFETCH(QString, page);
        QFETCH(QString, siteVersion);
        QCOMPARE(cutSiteVersion(page), siteVersion);
    }

    // Each site version is checked against the fixed own version TQ.1.7, whose key is "0107".
    void newer_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("newer");
        QTest::addRow("TQ.1.10") << "TQ.1.10" << true;
        QTest::addRow("TQ.1.8") << "TQ.1.8" << true;
        QTest::addRow("TQ.2.0") << "TQ.2.0" << true;
        QTest::addRow("same") << "TQ.1.7" << false;
        QTest::addRow("older") << "TQ.1.6" << false;
        QTest::addRow("fourth part") << "TQ.1.7.3" << false;
        // The key "TQ.12" starts with 'T', which orders after '0', so it counts as newer.
        QTest::addRow("single dot orders after digits") << "TQ.12" << true;
        QTest::addRow("empty") << "" << false;
        // The key "01070" begins with "0107" and is longer, so it is newer. As a number, minor 070
        // is 70, which is also more than 7.
        QTest::addRow("own key is a proper beginning") << "TQ.1.070" << true;
        // The key "01" is a proper beginning of "0107", so it orders before it and is not newer.
        QTest::addRow("proper beginning of own key") << "TQ.1." << false;
    }
    void newer() {
        QFETCH(QString, site);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(site, QStringLiteral("TQ.1.7")), newer);
    }

    // Pairs around two and three digits, each checked both ways round: the
    // numbers count by value, so an older version never orders after a newer one.
    void order_data() {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addRow("minor 99 < 100") << "TQ.1.99"
                                        << "TQ.1.100";
        QTest::addRow("major 99 < 100") << "TQ.99.0"
                                        << "TQ.100.0";
        QTest::addRow("minor 9 < 10") << "TQ.1.9"
                                      << "TQ.1.10";
        QTest::addRow("minor 100 < 101") << "TQ.1.100"
                                         << "TQ.1.101";
        QTest::addRow("minor 999 < 1000") << "TQ.1.999"
                                          << "TQ.1.1000";
        QTest::addRow("major before minor") << "TQ.1.100"
                                            << "TQ.2.0";
        QTest::addRow("major 99 with a long minor") << "TQ.99.1000"
                                                    << "TQ.100.0";
        // These numbers have 23 and 24 digits, beyond the 20-digit range of a 64-bit integer, and
        // must still order by value.
        QTest::addRow("longer than any integer") << "TQ.1.99999999999999999999999"
                                                 << "TQ.1.100000000000000000000000";
        // Leading zeros are ignored, so 009 counts as 9, which is less than 10.
        QTest::addRow("leading zeros are the same number") << "TQ.1.009"
                                                           << "TQ.1.10";
        // The third part is ignored, so this pair compares minor 99 with minor 100.
        QTest::addRow("third part after a long minor") << "TQ.1.99.5"
                                                       << "TQ.1.100";
    }
    // Each pair is checked in both directions and against itself, so compareVersions must be
    // antisymmetric and a version is never newer than itself.
    void order() {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QCOMPARE(compareVersions(older, newer), -1);
        QCOMPARE(compareVersions(newer, older), 1);
        QVERIFY(isNewerVersion(newer, older));
        QVERIFY(!isNewerVersion(older, newer)); // a downgrade
        QVERIFY(!isNewerVersion(newer, newer));
        QCOMPARE(compareVersions(older, older), 0);
    }

    // Where no part has more than two digits, the order is the key's.
    void sameAsTheKeyForShortParts() {
        // 7 majors times 8 minors make 56 numbered versions, and the six irregular ones bring the
        // total to 62. Every ordered pair, including each version with itself, is compared, for
        // 3844 checks.
        QStringList versions;
        for (const char *major : {"0", "1", "2", "9", "10", "01", "99"})
            for (const char *minor : {"0", "00", "5", "7", "07", "10", "70", "99"})
                versions << QStringLiteral("TQ.%1.%2").arg(QLatin1String(major), QLatin1String(minor));
        versions += QStringList{"TQ.12", "", "TQ.1.8 beta", "TQ.1.", "TQ..7", "TQ.1.7.3"};
        for (const QString &a : std::as_const(versions)) {
            for (const QString &b : std::as_const(versions)) {
                const int key = QString::compare(VersionKey(a), VersionKey(b));
                // (key > 0) - (key < 0) turns the result of QString::compare into -1, 0 or 1 so it
                // can be compared directly with compareVersions.
                QVERIFY2(compareVersions(a, b) == (key > 0) - (key < 0), qPrintable(a + " / " + b));
            }
        }
    }

    // The rows expect major and minor only when both are plain ASCII digit runs, with leading
    // zeros removed ("007" gives "7", "000" gives "0"). Signs, letters, empty parts and non-ASCII
    // digits yield no value.
    void numbers_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("major");
        QTest::addColumn<QString>("minor");
        const auto row = [](const char *name, const QString &version, const char *major, const char *minor) {
            // A row expects a value exactly when its major is non-empty, so the empty strings in
            // the rejected rows also mean "no numbers".
            QTest::newRow(name) << version << (*major != '\0') << QString::fromLatin1(major)
                                << QString::fromLatin1(minor);
        };
        row("TQ.1.7", "TQ.1.7", "1", "7");
        row("leading zeros", "TQ.007.000", "7", "0");
        row("fourth part ignored", "TQ.1.100.3", "1", "100");
        row("single dot", "TQ.12", "", "");
        row("empty minor", "TQ.1.", "", "");
        row("letters", "TQ.1.8 beta", "", "");
        row("sign", "TQ.+1.8", "", "");
        row("digits of another script", QString::fromUtf16(u"TQ.1.\u0668"), "", "");
        row("full-width digits", QString::fromUtf16(u"TQ.\uFF11.8"), "", "");
    }
    void numbers() {
        QFETCH(QString, version);
        QFETCH(bool, numbered);
        QFETCH(QString, major);
        QFETCH(QString, minor);
        const std::optional<VersionNumbers> found = versionNumbers(version);
        QCOMPARE(found.has_value(), numbered);
        if (found) {
            QCOMPARE(found->major, major);
            QCOMPARE(found->minor, minor);
        }
    }

    void signature_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("verified");
        QTest::addRow("as signed") << "" << true;
        QTest::addRow("file altered") << "data" << false;
        QTest::addRow("signature altered") << "signature" << false;
        QTest::addRow("signature truncated") << "truncate" << false;
        QTest::addRow("signature too long") << "extend" << false;
        QTest::addRow("no signature") << "empty" << false;
        QTest::addRow("signed with another key") << "otherKey" << false;
        QTest::addRow("as signed, base64 text") << "base64" << true;
        QTest::addRow("altered, base64 text") << "base64altered" << false;
        QTest::addRow("truncated, base64 text") << "base64truncated" << false;
        QTest::addRow("base64 text with a stray character") << "base64stray" << false;
    }
    // Signs a 100017-byte payload with the test key pair, applies the change named in the row, and
    // expects the verifier built from that key's public PEM to give the row's result.
    void signature() {
        QFETCH(QString, change);
        QFETCH(bool, verified);
        test::TestKeys keys;
        test::TestKeys other;
        // The explicit length keeps the bytes after the embedded zero byte: 17 counts the
        // literal's 16 characters plus its terminating zero.
        QByteArray data("MZ\x90\0updater body", 17);
        data += QByteArray(100'000, 'u');
        // The otherKey row signs with a second pair while the verifier still uses the first key's
        // public PEM, so it tests a key mismatch.
        QByteArray sig = (change == "otherKey" ? other : keys).sign(data);
        // An Ed25519 signature is always 64 bytes, which the truncate and extend rows break by one
        // byte either way.
        QCOMPARE(sig.size(), 64);
        if (change == "data")
            data[5] = static_cast<char>(data[5] ^ 1);
        else if (change == "signature")
            sig[10] = static_cast<char>(sig[10] ^ 0x40);
        else if (change == "truncate")
            sig.chop(1);
        else if (change == "extend")
            sig += '\0';
        else if (change == "empty")
            sig.clear();
        else if (change == "base64")
            sig = sig.toBase64() + "\n";
        else if (change == "base64altered") {
            sig[10] = static_cast<char>(sig[10] ^ 0x40);
            sig = sig.toBase64();
        } else if (change == "base64truncated")
            sig = sig.left(63).toBase64();
        else if (change == "base64stray")
            sig = sig.toBase64().insert(20, '!');
        const Ed25519Verifier verifier(keys.publicPem());
        QVERIFY(verifier.hasValidKey());
        QCOMPARE(verifier.verify(data, sig), verified);
    }

    // An empty key, a malformed PEM and an EC public key must all leave the verifier without a
    // valid key.
    void keysThatVerifyNothing_data() {
        QTest::addColumn<QByteArray>("pem");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("garbage") << QByteArray(
            "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
        QTest::addRow("EC key") << test::TestKeys::ecPublicPem();
    }
    void keysThatVerifyNothing() {
        QFETCH(QByteArray, pem);
        test::TestKeys keys;
        const QByteArray data("updater");
        const Ed25519Verifier verifier(pem);
        QVERIFY(!verifier.hasValidKey());
        // Even a correct signature from the test key must fail when the verifier's key did not
        // load.
        QVERIFY(!verifier.verify(data, keys.sign(data)));
    }

    // The manifest and signature made by the publishing commands of the
    // README (printf, stat, sha256sum, openssl) are the ones the program accepts.
    void publishingCommands() {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("no openssl command on this machine");
        test::TestKeys keys;
        QTemporaryDir dir;
        // On failure QVERIFY returns only from this lambda. The failure is still recorded, but the
        // test body goes on.
        const auto write = [&](const QString &name, const QByteArray &data) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        // The updater file is "#!/bin/sh\n" plus 70000 'x' bytes, 70010 bytes in all.
        const QByteArray updater = QByteArray("#!/bin/sh\n") + QByteArray(70'000, 'x');
        write(QStringLiteral("update_private.pem"), keys.privatePem());
        write(QStringLiteral("UpdateVelmora.txt"), updater);
        QProcess publish;
        publish.setWorkingDirectory(dir.path());
        // With sh -e the script stops at the first failing command. printf writes the manifest
        // lines, filling size and sha256 from stat and sha256sum, and openssl pkeyutl with -rawin
        // signs the manifest bytes as they are.
        publish.start(
            QStringLiteral("sh"),
            {"-ec", "printf 'product=Velmora\\nversion=%s\\nsize=%s\\nsha256=%s\\n' TQ.1.8 "
                    "\"$(stat -c %s UpdateVelmora.txt)\" \"$(sha256sum UpdateVelmora.txt | cut -d' ' -f1)\" "
                    "> UpdateVelmora.txt.manifest\n" +
                        openssl +
                        " pkeyutl -sign -inkey update_private.pem -rawin "
                        "-in UpdateVelmora.txt.manifest -out UpdateVelmora.txt.manifest.sig"});
        // The run may take up to 30 seconds, and a non-zero exit status from the script fails the
        // test.
        QVERIFY(publish.waitForFinished(30'000));
        QCOMPARE(publish.exitCode(), 0);
        const auto read = [&](const QString &name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const Ed25519Verifier ed25519(keys.publicPem());
        // The manifest's version TQ.1.8 is newer than the passed current version TQ.1.7, so it
        // must be accepted.
        const std::optional<UpdateManifest> manifest = UpdateVerifier(ed25519).accept(
            read(QStringLiteral("UpdateVelmora.txt.manifest")),
            read(QStringLiteral("UpdateVelmora.txt.manifest.sig")), QStringLiteral("TQ.1.7"));
        QVERIFY(manifest);
        // Opening the written updater file against the accepted manifest must give a value.
        QVERIFY(UpdateVerifier::openChecked(dir.filePath(QStringLiteral("UpdateVelmora.txt")), *manifest)
                    .has_value());
    }

    // The public key built into the program must load as a valid Ed25519 key.
    void builtInKeyIsEd25519() { QVERIFY(Ed25519Verifier(updatePublicKeyPem()).hasValidKey()); }
};

// argc and argv pass Qt Test's command-line options through. The result is zero when every test
// passes and non-zero otherwise.
int runVersionRulesTests(int argc, char **argv) {
    TestVersionRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_versionkey.moc"

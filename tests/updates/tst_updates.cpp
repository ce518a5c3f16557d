/*
 * Runs all four update suites in one process under one QApplication, with QStandardPaths in test
 * mode, and returns the sum of their failure counts.
 */
#include <QApplication>
#include <QStandardPaths>

int runVersionRulesTests(int argc, char **argv);
int runManifestRulesTests(int argc, char **argv);
int runStartupCheckTests(int argc, char **argv);
int runUpdateWindowTests(int argc, char **argv);

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    int failures = 0;
    failures += runVersionRulesTests(argc, argv);
    failures += runManifestRulesTests(argc, argv);
    failures += runStartupCheckTests(argc, argv);
    failures += runUpdateWindowTests(argc, argv);
    return failures;
}

#include "workstation/Program.h"

#include <QApplication>
#include <cstdio>

#ifdef VELMORA_TEST_DRIVER
#include "TestDriver.h"
#endif

int main(int argc, char *argv[]) {
    // "--version" and "--help" are answered before the application exists:
    // they open no window and touch neither the lock nor the journal.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> answer = velmora::commandLineAnswer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    QApplication app(argc, argv);
#ifdef VELMORA_TEST_DRIVER
    velmora::TestDriver driver;
#endif
    return velmora::runProgram();
}

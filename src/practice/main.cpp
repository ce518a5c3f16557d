// The practice competition server: a window for a trainer or a technician,
// or, with --script, a practice run without a person that writes what
// happens to its output.

#include "PracticeServer.h"
#include "PracticeWindow.h"
#include "ScriptRunner.h"
#include "platform/SteadyClock.h"
#include "platform/SystemServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

using namespace velmora;
using namespace velmora::practice;

namespace {

// Reads argv directly because the application's type has to be chosen before the parser exists. It
// accepts both "--script FILE" and "--script=FILE"; 9 is the length of "--script=".
bool scriptGiven(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--script") == 0 || qstrncmp(argv[i], "--script=", 9) == 0)
            return true;
    }
    return false;
}

// Returns 2 when the script cannot be opened, and otherwise the runner's 0 or 1. The script's
// folder is passed so that relative athletes paths resolve beside it.
int runScript(const QString &path, QtTimers &timers, PracticeServer &server) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 2;
    }
    const Script script = parseScript(QString::fromUtf8(file.readAll()), QFileInfo(path).absolutePath());
    // Each line is flushed at once, so a reader of stdout sees events as they happen.
    ScriptRunner runner(server, timers, systemSteadyClock(), [](const QString &line) {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    int code = 0;
    // A script runs under a QCoreApplication: `qApp` would take it for a QApplication.
    QObject::connect(&runner, &ScriptRunner::finished, QCoreApplication::instance(), [&code](int exitCode) {
        code = exitCode;
        QCoreApplication::quit();
    });
    runner.start(script);
    // Returns when the finished handler calls quit; the server is stopped once the loop has ended.
    QCoreApplication::exec();
    server.stop();
    return code;
}

} // namespace

int main(int argc, char **argv) {
    // A script needs no screen.
    std::unique_ptr<QCoreApplication> app;
    if (scriptGiven(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VelmoraPractice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Тренировочный сервер соревнований"));
    parser.addHelpOption();
    // The default comes from PracticeServer::kDefaultPort as text.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Порт (по умолчанию 1001)."),
                                        QStringLiteral("port"),
                                        QString::number(PracticeServer::kDefaultPort));
    const QCommandLineOption athletesOption(QStringLiteral("athletes"),
                                            QStringLiteral("Список спортсменов (CSV) при запуске."),
                                            QStringLiteral("file"));
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Провести тренировку по сценарию, без окна."),
                                          QStringLiteral("file"));
    const QCommandLineOption askOption(
        QStringLiteral("ask-first"),
        QStringLiteral("Сразу запросить оценки первого спортсмена, следующего — когда пришли все оценки."));
    parser.addOptions({portOption, athletesOption, scriptOption, askOption});
    parser.process(*app);

    QtTimers timers;
    SystemClock clock;
    PracticeServer server(timers, systemSteadyClock(), clock);
    // Script mode ignores the port, athletes and ask-first options and never builds a window.
    if (parser.isSet(scriptOption))
        return runScript(parser.value(scriptOption), timers, server);

    bool portOk = false;
    // toUInt rejects negative text, and the upper bound is checked below.
    const uint port = parser.value(portOption).toUInt(&portOk);
    QString listProblem;
    if (parser.isSet(athletesOption)) {
        QFile file(parser.value(athletesOption));
        // Skipped rows are gathered into one message, and an open failure gives another; both are
        // shown only after the window appears.
        if (file.open(QIODevice::ReadOnly)) {
            const AthletesFile read = readAthletesFile(file.readAll());
            server.setAthletes(read.athletes);
            for (const SkippedRow &row : read.skipped)
                listProblem +=
                    QStringLiteral("\n") + QString::number(row.line) + QStringLiteral(": ") + row.reason;
            if (!listProblem.isEmpty())
                listProblem = QStringLiteral("В списке спортсменов пропущены строки:") + listProblem;
        } else {
            listProblem = QStringLiteral("Не удалось открыть список спортсменов ") + file.fileName() +
                          QStringLiteral(": ") + file.errorString();
        }
    }
    QString error;
    if (!portOk || port > 65535)
        error = QStringLiteral("неверный номер порта ") + parser.value(portOption);
    else
        server.listen(QHostAddress::Any, static_cast<quint16>(port), &error);
    // Needs at least one athlete, because it asks for the first one at index 0.
    if (parser.isSet(askOption) && !server.athletes().isEmpty()) {
        // The request stands from the start: each workstation gets it with its acceptance.
        server.requestMarks(0);
        server.setAutomatic(true);
    }
    PracticeWindow window(server);
    if (server.isListening())
        window.showListening(QStringLiteral("Сервер ждёт рабочие места на порту ") +
                             QString::number(server.port()));
    window.show();
    if (!server.isListening()) {
        QString text = QStringLiteral("Сервер не может принимать подключения на порту ") +
                       parser.value(portOption) + QStringLiteral(": ") + error + QStringLiteral(".");
        // The hint is added only when the number parsed, so a bad port text gets no hint.
        if (portOk && port < 1024)
            text += QStringLiteral("\nПорты до 1024 доступны только администратору: запустите сервер "
                                   "с ключом --port 10001 и укажите на рабочих местах сервер «имя:10001».");
        window.showListening(QStringLiteral("Сервер не принимает подключений: ") + error);
        window.warn(text);
    }
    if (!listProblem.isEmpty())
        window.warn(listProblem);
    // In this branch the application object is a QApplication, since no script was given.
    return QApplication::exec();
}

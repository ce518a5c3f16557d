// Build tool: lays out the database template tmpVelmoraDB.mdb with the
// current layout of the results table, next to the program.
#include "ResultsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of the template>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!velmora::createResultsDatabase(QFile::decodeName(argv[1]), &error)) {
        std::fprintf(stderr, "cannot lay out %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    return 0;
}

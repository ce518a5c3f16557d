#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::practice {

// An athlete of the practice's list: what a request for marks names.
struct Athlete {
    QString name;
    int sport = 0; // its index in sportNames()
    QString group;
    friend bool operator==(const Athlete &, const Athlete &) = default;
};

// Why an athlete cannot be asked for, as a sentence for the trainer; empty
// when it can. A "|" would shift the fields a workstation reads.
QString athleteProblem(const Athlete &athlete);

// The request for marks for an athlete: "member" + name + "|" + sport + "|" + group.
QString requestFields(const Athlete &athlete);

// A row of a list file that was skipped, with its line number from 1.
struct SkippedRow {
    int line = 0;
    QString reason;
    friend bool operator==(const SkippedRow &, const SkippedRow &) = default;
};

struct AthletesFile {
    QList<Athlete> athletes;
    QList<SkippedRow> skipped;
    bool windows1251 = false; // the file was not UTF-8
};

// Reads a list of athletes: semicolon-separated, UTF-8 (with or without its
// mark) or else Windows-1251, a header row first, then one athlete a row:
// name; sport (its name from the catalogue or its index); group. Fields may
// be quoted ("" inside quotes is one "). Empty rows are passed over; a bad
// row is named with its line number and skipped, the others are kept.
AthletesFile readAthletesFile(const QByteArray &bytes);

} // namespace velmora::practice

#pragma once

#include <QByteArrayView>

#include <functional>

namespace velmora {

// One chunk of a RIFF file: its four-character id and its body, both views
// into the file's bytes. `depth` counts the lists around it (0 at the top).
struct RiffChunk {
    QByteArrayView id;
    QByteArrayView body;
    int depth = 0;

    bool is(const char *fourCc) const;
};

enum class RiffWalk { Continue, Stop };

// Walks the chunks of a RIFF file of the given form type ("WAVE", "AVI ") in
// file order and shows each to `visit`, until it answers Stop. "LIST" chunks
// are not shown but entered, at most `maxListDepth` lists deep; a deeper list
// is passed over whole. Returns false, showing nothing, when the bytes are not
// a RIFF file of that form.
//
// A malformed file is read as far as it is sound: a chunk that runs past the
// end of its list ends that list (past the end of the file, the walk), a RIFF
// size beyond the file is cut to the file, and the pad byte after an odd-sized
// chunk is skipped whether or not it is there.
bool walkRiff(QByteArrayView file, const char *formType, int maxListDepth,
              const std::function<RiffWalk(const RiffChunk &)> &visit);

} // namespace velmora

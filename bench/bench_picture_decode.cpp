// The decoder's table alone (picture_decode_table.h): every everyday photo and hostile picture at the list, cover,
// 4K and own-size targets, its charge beside the budget, the decoding thread's time on the machine as it is and
// beside a busy loop on every core, and its peak; every goal judged, the exit status non-zero when one is not met.
//
//   bench_picture_decode [runs] [pattern of the pictures' names] [--idle]   (default 2 runs, every picture)
#include <QString>
#include <cstdio>

#include "picture_decode_table.h"

int main(int argc, char **argv) {
    int runs = 2;
    QString only;
    bool idle = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--idle"))
            idle = true;
        else if (bool number = false; arg.toInt(&number) > 0 && number)
            runs = arg.toInt();
        else
            only = arg;
    }
    const int missed = picturetable::decoderTable(runs, only, !idle);
    std::printf("%s\n", missed == 0 ? "every goal met" : "NOT met: some goals");
    return missed == 0 ? 0 : 1;
}

#include "util/random_util.h"

#include <QRandomGenerator>

QString RandomUtil::randomBit() {
    static const QString alphabet = QStringLiteral("012345qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM6789");
    QString out;
    out.reserve(20);
    // The system generator: a device id must not be guessable from the time the client started.
    for (int i = 0; i < 20; ++i)
        out += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
    return out;
}

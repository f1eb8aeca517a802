/*
 * Builds a random text from a fixed 62-character alphabet.
 */
#include "util/random_util.h"

#include <QRandomGenerator>

QString RandomUtil::randomBit() {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Leaves out the array's closing NUL, so bounded() gives 0 to 61.
    constexpr int kAlphabetSize = int(sizeof(kAlphabet) - 1);
    QString text;
    text.reserve(20);
    auto *generator = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i)
        text.append(QLatin1Char(kAlphabet[generator->bounded(kAlphabetSize)]));
    return text;
}

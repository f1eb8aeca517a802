#pragma once
#include <QString>

class RandomUtil {
public:
    // 20 characters, each drawn independently and uniformly from the ten digits and the 52 ASCII
    // letters, from the system's cryptographic generator (the text can become a device id).
    static QString randomBit();
};

#pragma once
#include <QString>

class RandomUtil {
public:
    // 20 characters drawn uniformly from digits and ASCII letters (used as a device id).
    static QString randomBit();
};

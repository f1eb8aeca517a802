#pragma once
// Resource paths of the application's pictures.
#include <QString>

namespace ImageNames {
inline const QString iconClose = QStringLiteral(":/images/icon_close.svg");
inline const QString iconSearch = QStringLiteral(":/images/icon_search.svg");
inline const QString iconArrowDown = QStringLiteral(":/images/icon_arrow_down.svg");
inline const QString iconArrowRight = QStringLiteral(":/images/icon_arrow_right.svg");
inline const QString iconBack = QStringLiteral(":/images/icon_back.svg");
inline const QString emptyData = QStringLiteral(":/images/empty_data.svg");       // 暂无数据
inline const QString noSearchResult = QStringLiteral(":/images/no_search.svg");   // 未搜索到相关内容
inline const QString networkError = QStringLiteral(":/images/network_error.svg"); // 网络异常
inline const QString logo = QStringLiteral(":/images/logo.svg");
inline const QString stateDefault = QStringLiteral(":/images/state_default.svg");
inline const QString iconChecked = QStringLiteral(":/images/icon_checked.svg");
inline const QString iconCheckRound = QStringLiteral(":/images/icon_check_round.svg");
} // namespace ImageNames

#pragma once
// Precompiled for every core translation unit: the heavy, stable headers.
#include <QtCore>
#include <QtNetwork>
#include <boost/json.hpp>
#include <QCoroTask>
#include <optional>
#include <memory>
#include <functional>

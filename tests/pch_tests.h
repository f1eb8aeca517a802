#pragma once
#include "pch_ui.h"
#include <QtTest>
